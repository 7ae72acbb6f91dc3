// The installer, run silently as the user who runs the updates: a per-user install with a
// readme, Start-menu shortcuts to the program and the readme, and an uninstaller that the
// system lists, and an uninstall that leaves only the user's settings.

#include "program_under_test.h"
#include "win32_test_app.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <shobjidl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;

const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VDFlash";

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string RegistryText(HKEY root, const char* key, const char* name)
{
    char text[512] = {};
    DWORD size = sizeof text;
    if (::RegGetValueA(root, key, name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return {};
    return text;
}

bool KeyExists(HKEY root, const char* key)
{
    HKEY opened = nullptr;
    if (::RegOpenKeyExA(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(opened);
    return true;
}

struct ComRelease {
    void operator()(IUnknown* object) const { object->Release(); }
};

class ComApartment {
public:
    ComApartment() : m_result(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment()
    {
        if (SUCCEEDED(m_result))
            ::CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    HRESULT m_result;
};

// The file a shortcut opens, as the shell reads it; empty if it cannot be read.
fs::path ShortcutTarget(const fs::path& shortcut)
{
    const ComApartment apartment;
    IShellLinkW* link = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link))))
        return {};
    const std::unique_ptr<IShellLinkW, ComRelease> ownedLink(link);
    IPersistFile* file = nullptr;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))))
        return {};
    const std::unique_ptr<IPersistFile, ComRelease> ownedFile(file);
    wchar_t target[MAX_PATH] = {};
    if (FAILED(file->Load(shortcut.wstring().c_str(), STGM_READ)) || FAILED(link->GetPath(target, MAX_PATH, nullptr, 0)))
        return {};
    return target;
}

// Whether the shortcut opens that file.
bool Opens(const fs::path& shortcut, const fs::path& file)
{
    std::error_code error;
    return fs::equivalent(ShortcutTarget(shortcut), file, error);
}

TEST(Installer, InstallsForTheUserAloneAndUninstallsAllButTheSettings)
{
    const fs::path folder = fs::path(Environment("LOCALAPPDATA")) / "Programs" / "VDFlash";
    const fs::path menu = fs::path(Environment("APPDATA")) / "Microsoft\\Windows\\Start Menu\\Programs";
    const fs::path shortcut = menu / "VDFlash.lnk";
    const fs::path readmeShortcut = menu / "VDFlash Readme.lnk";
    ASSERT_FALSE(fs::exists(folder));

    ASSERT_EQ(RunCapturing("\"" + WinePath(VDFLASH_INSTALLER) + "\" /S").exitCode, 0);
    EXPECT_TRUE(fs::exists(folder / "VDFlash.exe"));
    for (const char* file : {"Version.txt", "VD3-Plus.bin", "VD6-NW.bin", "coldload.bin", "pilot.bin"})
        EXPECT_TRUE(fs::exists(folder / "bin" / file)) << file;
    EXPECT_TRUE(fs::exists(shortcut));
    EXPECT_TRUE(Opens(shortcut, folder / "VDFlash.exe")) << ShortcutTarget(shortcut);

    // The readme, in Windows line ends, tells how to read the run log and how to uninstall.
    const std::string readme = ReadFile((folder / "README.txt").string());
    EXPECT_EQ(readme.rfind("VDFlash\r\n", 0), 0U) << readme;
    std::size_t bareLineEnds = 0;
    for (std::size_t i = 0; i < readme.size(); ++i)
        bareLineEnds += readme[i] == '\n' && (i == 0 || readme[i - 1] != '\r');
    EXPECT_EQ(bareLineEnds, 0U);
    for (const char* words : {"clRFU.exe --log", "%LOCALAPPDATA%\\VDFlash\\clRFU.log", "Uninstall.exe"})
        EXPECT_NE(readme.find(words), std::string::npos) << words;
    EXPECT_TRUE(Opens(readmeShortcut, folder / "README.txt")) << ShortcutTarget(readmeShortcut);
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kUninstallKey, "DisplayName"), "VDFlash");
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kUninstallKey, "DisplayVersion"), "1.0.0.6");
    const std::string uninstall = RegistryText(HKEY_CURRENT_USER, kUninstallKey, "UninstallString");
    EXPECT_EQ(uninstall, "\"" + (folder / "Uninstall.exe").string() + "\"");

    // What the user's updates leave: settings, and the script of an interrupted run.
    StoreSetting("ComPort", 3);
    std::ofstream(folder / "bin" / "VDFlash.bat") << "echo off\r\n";

    // The uninstaller runs on from a copy of itself: wait for what it does.
    ASSERT_EQ(RunCapturing(uninstall + " /S").exitCode, 0);
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(folder); }));
    EXPECT_FALSE(fs::exists(shortcut));
    EXPECT_FALSE(fs::exists(readmeShortcut));
    EXPECT_TRUE(WaitUntil([] { return !KeyExists(HKEY_CURRENT_USER, kUninstallKey); }));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "software\\Korventa Systems\\VDFlash\\Settings"));
    ClearSettings();
}

} // namespace
