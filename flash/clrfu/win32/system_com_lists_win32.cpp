// Windows lists its serial ports twice: as DOS device names (QueryDosDevice) and in the
// registry's map of the serial devices present (HKLM\HARDWARE\DEVICEMAP\SERIALCOMM).
// Both are read; a port that either names counts.

#include "system_com_lists.h"

#include "listed_com_ports.h"
#include "system/win32_owner.h"

#include <vector>

namespace flash {

namespace {

// The DOS device list of a busy system runs to some tens of kilobytes; past this it is
// not read at all.
constexpr std::size_t kMostDosNameChars = 4 * 1024 * 1024;

std::string Utf8(const wchar_t* text, std::size_t length)
{
    if (length == 0)
        return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8.data(), size, nullptr, nullptr);
    return utf8;
}

// The strings of a list that each end in a NUL, the list ending in an empty one.
std::vector<std::wstring> Strings(const std::vector<wchar_t>& list, std::size_t length)
{
    std::vector<std::wstring> strings;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (list[i] != L'\0')
            continue;
        if (i == begin)
            break;
        strings.emplace_back(list.data() + begin, i - begin);
        begin = i + 1;
    }
    return strings;
}

// The device that a DOS name stands for now: the first of its targets.
std::string DeviceOf(const std::wstring& name)
{
    std::vector<wchar_t> targets(1024);
    const DWORD length = ::QueryDosDeviceW(name.c_str(), targets.data(), static_cast<DWORD>(targets.size()));
    const std::vector<std::wstring> strings = Strings(targets, length);
    return strings.empty() ? std::string() : Utf8(strings.front().data(), strings.front().size());
}

std::vector<NamePair> DosDeviceNames()
{
    std::vector<wchar_t> names(64 * 1024);
    DWORD length = 0;
    while ((length = ::QueryDosDeviceW(nullptr, names.data(), static_cast<DWORD>(names.size()))) == 0) {
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || names.size() >= kMostDosNameChars)
            return {};
        names.resize(names.size() * 2);
    }
    std::vector<NamePair> ports;
    for (const std::wstring& name : Strings(names, length)) {
        const std::string utf8 = Utf8(name.data(), name.size());
        if (ComPortNumber(utf8) != 0)
            ports.emplace_back(utf8, DeviceOf(name));
    }
    return ports;
}

std::vector<NamePair> SerialMapEntries()
{
    sys::UniqueRegistryKey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, key.Receive()) !=
        ERROR_SUCCESS)
        return {};
    std::vector<NamePair> entries;
    for (DWORD index = 0;; ++index) {
        wchar_t device[512];
        DWORD deviceLength = sizeof device / sizeof device[0];
        wchar_t port[64];
        DWORD portBytes = sizeof port;
        DWORD type = 0;
        const LSTATUS status = ::RegEnumValueW(key.Get(), index, device, &deviceLength, nullptr, &type,
                                               reinterpret_cast<BYTE*>(port), &portBytes);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS || type != REG_SZ)
            continue; // a value too long for a port's name is no port's name
        entries.emplace_back(Utf8(device, deviceLength), Utf8(port, portBytes / sizeof port[0]));
    }
    return entries;
}

} // namespace

std::map<int, std::string> SystemListedComPorts() { return ListedComPorts(DosDeviceNames(), SerialMapEntries()); }

} // namespace flash
