#pragma once
// Sole owner of one thing that Windows hands out and wants back: a kernel handle, a
// registry key, a loaded library. One template for all of them, so that each kind only
// says what stands for none and how it is given back.

#include <windows.h>

#include <utility>

namespace sys {

template <typename Kind>
class Win32Owner {
public:
    using Value = typename Kind::Value;

    Win32Owner() = default;
    explicit Win32Owner(Value value) : m_value(value) {}
    Win32Owner(Win32Owner&& other) noexcept : m_value(std::exchange(other.m_value, Kind::None())) {}
    Win32Owner& operator=(Win32Owner&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_value = std::exchange(other.m_value, Kind::None());
        }
        return *this;
    }
    Win32Owner(const Win32Owner&) = delete;
    Win32Owner& operator=(const Win32Owner&) = delete;
    ~Win32Owner() { Reset(); }

    Value Get() const { return m_value; }
    bool IsSet() const { return Kind::IsSet(m_value); }
    // Where a call that hands one out puts it; whatever was held before is given back first.
    Value* Receive()
    {
        Reset();
        return &m_value;
    }
    void Reset()
    {
        if (Kind::IsSet(m_value))
            Kind::GiveBack(m_value);
        m_value = Kind::None();
    }

private:
    Value m_value = Kind::None();
};

// Files, events, processes and threads: some calls give a null handle for none, others
// INVALID_HANDLE_VALUE.
struct KernelHandleKind {
    using Value = HANDLE;
    static Value None() { return nullptr; }
    static bool IsSet(Value value) { return value != nullptr && value != INVALID_HANDLE_VALUE; }
    static void GiveBack(Value value) { ::CloseHandle(value); }
};

struct RegistryKeyKind {
    using Value = HKEY;
    static Value None() { return nullptr; }
    static bool IsSet(Value value) { return value != nullptr; }
    static void GiveBack(Value value) { ::RegCloseKey(value); }
};

struct LibraryKind {
    using Value = HMODULE;
    static Value None() { return nullptr; }
    static bool IsSet(Value value) { return value != nullptr; }
    static void GiveBack(Value value) { ::FreeLibrary(value); }
};

using UniqueHandle = Win32Owner<KernelHandleKind>;
using UniqueRegistryKey = Win32Owner<RegistryKeyKind>;
using UniqueLibrary = Win32Owner<LibraryKind>;

} // namespace sys
