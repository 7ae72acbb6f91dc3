#pragma once
// The process's current directory.

#include <string>

namespace sys {

// Empty if the system cannot tell (the directory was removed, say).
std::string CurrentDirectory();
// 0, or the error number. Where <windows.h> is seen first, this is SetCurrentDirectoryA, as
// its macro names it: the same in the definition and in every call on Windows.
int SetCurrentDirectory(const std::string& path);

} // namespace sys
