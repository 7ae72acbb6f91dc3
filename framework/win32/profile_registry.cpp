// The per-user profile in the registry: HKEY_CURRENT_USER\software\<company>\<application>
// \<section>, one REG_DWORD value per entry. Every read and every write walks the path
// anew, creating each missing key below "software" (so a read creates the path too), and
// closes every key again after the single value.

#include "framework/cwinapp.h"
#include "system/win32_owner.h"

#include <vector>

namespace {

class RegistryKey {
public:
    bool Open(HKEY parent, const char* name)
    {
        return ::RegOpenKeyExA(parent, name, 0, KEY_READ | KEY_WRITE, m_key.Receive()) == ERROR_SUCCESS;
    }
    bool Create(HKEY parent, const char* name)
    {
        DWORD disposition = 0;
        return ::RegCreateKeyExA(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                                 m_key.Receive(), &disposition) == ERROR_SUCCESS;
    }
    HKEY Get() const { return m_key.Get(); }

private:
    sys::UniqueRegistryKey m_key;
};

// The keys from "software" down to the section, open; the last one holds the values.
// Empty when any of them can be neither opened nor created.
class SectionKey {
public:
    SectionKey(const CString& company, const CString& application, const char* section)
    {
        if (company.IsEmpty() || !m_keys[0].Open(HKEY_CURRENT_USER, "software") ||
            !m_keys[1].Create(m_keys[0].Get(), company) || !m_keys[2].Create(m_keys[1].Get(), application) ||
            !m_keys[3].Create(m_keys[2].Get(), section))
            return;
        m_open = true;
    }
    bool IsOpen() const { return m_open; }
    HKEY Get() const { return m_keys[3].Get(); }

private:
    RegistryKey m_keys[4];
    bool m_open = false;
};

} // namespace

int CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) const
{
    const SectionKey key(m_strRegistryKey, m_strAppName, section);
    if (!key.IsOpen())
        return defaultValue;
    DWORD type = 0, value = 0, size = sizeof value;
    const LONG status = ::RegQueryValueExA(key.Get(), entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    // A value that another program stored in another form than a 32-bit integer counts
    // as nothing stored.
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value)
        return defaultValue;
    return static_cast<int>(value);
}

bool CWinApp::WriteProfileInt(const char* section, const char* entry, int value) const
{
    const SectionKey key(m_strRegistryKey, m_strAppName, section);
    if (!key.IsOpen())
        return false;
    const DWORD stored = static_cast<DWORD>(value);
    return ::RegSetValueExA(key.Get(), entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stored), sizeof stored) ==
           ERROR_SUCCESS;
}
