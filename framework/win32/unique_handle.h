/*
 * Move-only owner of one kernel handle. Moving leaves the source empty. Reset runs from the
 * destructor and from move assignment, and closes only a handle that is neither null nor
 * INVALID_HANDLE_VALUE, so either failure value from a Win32 call can be stored.
 */
#pragma once
// Sole owner of one kernel handle.

#include "framework/window_types.h"

#include <utility>

namespace backend {

class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : m_handle(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        // A self-move is skipped, since Reset would otherwise close the handle it is about to
        // keep.
        if (this != &other) {
            Reset();
            m_handle = std::exchange(other.m_handle, nullptr);
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { Reset(); }

    HANDLE Get() const { return m_handle; }
    void Reset()
    {
        if (m_handle && m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
        m_handle = nullptr;
    }

private:
    HANDLE m_handle = nullptr;
};

} // namespace backend
