#pragma once
// On Windows a file's descriptor (sys::UniqueFd) holds the file's kernel handle. Kernel
// handles are 32-bit values on 64-bit Windows as well (the system keeps them so, for
// 32-bit processes to share them), so an int holds one whole.

#include <windows.h>

#include <cstdint>

namespace sys {

inline HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd)); }
inline int DescriptorOf(HANDLE handle)
{
    return handle == INVALID_HANDLE_VALUE ? -1 : static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
}

} // namespace sys
