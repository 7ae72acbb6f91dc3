// The installer, run silently as the user who runs the updates: a per-user install with a
// Start-menu shortcut and an uninstaller that the system lists, and an uninstall that
// leaves only the user's settings.

#include "program_under_test.h"
#include "win32_test_app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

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

TEST(Installer, InstallsForTheUserAloneAndUninstallsAllButTheSettings)
{
    const fs::path folder = fs::path(Environment("LOCALAPPDATA")) / "Programs" / "VDFlash";
    const fs::path shortcut = fs::path(Environment("APPDATA")) / "Microsoft\\Windows\\Start Menu\\Programs\\VDFlash.lnk";
    ASSERT_FALSE(fs::exists(folder));

    ASSERT_EQ(RunCapturing("\"" + WinePath(VDFLASH_INSTALLER) + "\" /S").exitCode, 0);
    EXPECT_TRUE(fs::exists(folder / "VDFlash.exe"));
    for (const char* file : {"Version.txt", "VD3-Plus.bin", "VD6-NW.bin", "coldload.bin", "pilot.bin"})
        EXPECT_TRUE(fs::exists(folder / "bin" / file)) << file;
    EXPECT_TRUE(fs::exists(shortcut));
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
    EXPECT_TRUE(WaitUntil([] { return !KeyExists(HKEY_CURRENT_USER, kUninstallKey); }));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "software\\Korventa Systems\\VDFlash\\Settings"));
    ClearSettings();
}

} // namespace
