// The console host as its callers start it: a process with arguments, an exit status and
// messages on its standard streams.

#include "system/child_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

class ConsoleHost : public ::testing::Test {
protected:
    TempDir dir;

    // Runs the host in dir with the arguments (shell words), at most a minute, so that a
    // host that never ends fails the test instead of hanging it.
    int Host(const std::string& arguments)
    {
        const std::string command = "cd '" + dir.Path().string() + "' && exec timeout 60 '" VDFLASH_CONSOLE "' " +
                                    arguments + " >out.txt 2>err.txt";
        int error = 0;
        sys::ChildProcess host = sys::ChildProcess::Start("/bin/sh", {"-c", command}, error);
        EXPECT_EQ(error, 0);
        return host.Wait();
    }
    std::string Out() const { return ReadFile(dir / "out.txt"); }
    std::string Err() const { return ReadFile(dir / "err.txt"); }
};

TEST_F(ConsoleHost, AScriptThatRunsThroughEndsTheHostWithTheStatusOfItsLastCommand)
{
    dir.Write("builtins.bat", "@echo off\r\ncls\r\necho.\r\necho done\r\n");
    EXPECT_EQ(Host("builtins.bat"), 0);
    dir.Write("failing.bat", "@echo off\r\nsh -c \"exit 3\"\r\necho done\r\n");
    EXPECT_EQ(Host("failing.bat"), 3);
}

// A process that left its command's session is still the host's to end, with its child.
TEST_F(ConsoleHost, NoProcessTheScriptStartedOutlivesTheHost)
{
    const std::string detach = dir.Write("detach", "#!/bin/sh\n"
        "setsid sh -c 'sleep 52 & echo $$ $! >stray.new; mv stray.new stray.pid; wait' </dev/null >/dev/null 2>&1 &\n"
        "while [ ! -e stray.pid ]; do sleep 0.01; done\n");
    std::filesystem::permissions(detach, std::filesystem::perms::owner_all);
    dir.Write("detach.bat", "@detach\r\n");
    EXPECT_EQ(Host("detach.bat"), 0);
    std::istringstream pids(ReadFile(dir / "stray.pid"));
    pid_t stray = 0, strayChild = 0;
    pids >> stray >> strayChild;
    ASSERT_GT(stray, 0);
    ASSERT_GT(strayChild, 0);
    EXPECT_NE(::kill(stray, 0), 0);
    EXPECT_NE(::kill(strayChild, 0), 0);
    ::kill(stray, SIGKILL); // should the host have left them
    ::kill(strayChild, SIGKILL);
}

TEST_F(ConsoleHost, AnswersHelpAndVersion)
{
    EXPECT_EQ(Host("--help"), 0);
    EXPECT_EQ(Out().rfind("Usage: vdflash-console SCRIPT\n", 0), 0U);
    EXPECT_NE(Out().find("Exit status:\n"), std::string::npos);
    EXPECT_EQ(Err(), "");
    EXPECT_EQ(Host("--version"), 0);
    EXPECT_EQ(Out().rfind("vdflash-console ", 0), 0U);
}

TEST_F(ConsoleHost, WrongArgumentsAndUnreadableScriptsAreReportedOnStandardError)
{
    struct Case {
        const char* arguments;
        const char* message;
    };
    for (const Case& c : {Case{"", "vdflash-console: one script to run, please\n"},
                          Case{"a.bat b.bat", "vdflash-console: one script to run, please\n"},
                          Case{"--frobnicate", "vdflash-console: unknown option --frobnicate\n"},
                          Case{"missing.bat", "vdflash-console: cannot read missing.bat: No such file or directory\n"},
                          Case{".", "vdflash-console: cannot read .: not a file\n"}}) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(Host(c.arguments), 125);
        EXPECT_EQ(Err().rfind(c.message, 0), 0U) << Err();
        EXPECT_EQ(Out(), "");
    }
}

} // namespace
