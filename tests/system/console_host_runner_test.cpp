/*
 * Checks the runner that starts a console host on a script: the host gets the script name as its
 * first argument and runs in the current directory, and a missing script or host comes back as a
 * null process with an error code. The fixture moves into a temporary folder for each test and
 * back again afterwards.
 */
#include "framework/console_host_runner.h"
#include "system/current_directory.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class ConsoleHostRunner : public ::testing::Test {
protected:
    TempDir dir;
    const std::string startDirectory = sys::CurrentDirectory();
    void SetUp() override { sys::SetCurrentDirectory(dir.Path().string()); }
    void TearDown() override { sys::SetCurrentDirectory(startDirectory); }

    std::string Host(const std::string& body) const
    {
        const std::string path = dir.Write("host", "#!/bin/sh\n" + body);
        // Gives the owner read, write and execute permission so the script can be run as the host.
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
};

TEST_F(ConsoleHostRunner, StartsTheHostOnTheScriptInTheCurrentDirectoryAndWaits)
{
    dir.Write("VDFlash.bat", "echo off\r\n");
    const auto runner = MakeConsoleHostRunner(Host("pwd > started-in.txt\necho \"$1\" > started-on.txt\n"));
    unsigned error = 0;
    const auto process = runner->StartScript("VDFlash.bat", error);
    ASSERT_NE(process, nullptr);
    process->Wait();
    EXPECT_EQ(ReadFile(dir / "started-on.txt"), "VDFlash.bat\n");
    // pwd's output ends with a newline, so only the folder's length of it is compared.
    EXPECT_EQ(fs::path(ReadFile(dir / "started-in.txt").substr(0, dir.Path().string().size())), dir.Path());
}

TEST_F(ConsoleHostRunner, AMissingScriptOrHostIsTheSystemsErrorCode)
{
    unsigned error = 0;
    EXPECT_EQ(MakeConsoleHostRunner(Host(""))->StartScript("VDFlash.bat", error), nullptr);
    EXPECT_EQ(error, 2U); // the script cannot be found
    dir.Write("VDFlash.bat", "");
    error = 0;
    EXPECT_EQ(MakeConsoleHostRunner(dir / "no-host")->StartScript("VDFlash.bat", error), nullptr);
    EXPECT_EQ(error, static_cast<unsigned>(ENOENT));
}

TEST_F(ConsoleHostRunner, TheWaitEndsWhenTheRealHostHasRunAScriptThrough)
{
    // A script with CRLF line endings whose third line runs a shell command, which the command-ran
    // file shows.
    dir.Write("VDFlash.bat", "@echo off\r\necho.\r\nsh -c \"touch command-ran\"\r\necho done\r\n");
    // At most a minute, so that a host that never ends fails the test instead of hanging it.
    const auto runner = MakeConsoleHostRunner(Host("timeout 60 '" VDFLASH_CONSOLE "' \"$1\"\necho $? > status.txt\n"));
    unsigned error = 0;
    const auto process = runner->StartScript("VDFlash.bat", error);
    ASSERT_NE(process, nullptr);
    process->Wait();
    EXPECT_EQ(ReadFile(dir / "status.txt"), "0\n");
    EXPECT_TRUE(fs::exists(dir.Path() / "command-ran"));
}

} // namespace
