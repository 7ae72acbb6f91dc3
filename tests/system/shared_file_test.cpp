// The settings file and the COM map are read and rewritten by every program that starts:
// writers at the same time lose nothing, and a writer killed at any moment leaves neither
// a torn file nor a stray one. Children are forked, so this binary runs no other threads.

#include "framework/ini_profile.h"
#include "fake_wait_clock.h"
#include "system/com_port_map.h"
#include "system/files.h"
#include "system/shared_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

template <typename Work>
pid_t Fork(Work work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        ::_exit(0);
    }
    return child;
}

int ExitStatus(pid_t child)
{
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

TEST(SharedFile, TwoProgramsWritingDifferentKeysLoseNothing)
{
    TempDir dir;
    const std::string path = dir / "VDFlash.ini";
    constexpr int kWrites = 200;
    const auto writer = [&](const char* prefix) {
        return Fork([&path, prefix] {
            const IniProfile profile(path);
            for (int i = 0; i < kWrites; ++i)
                if (!profile.WriteInt("Settings", prefix + std::to_string(i), i))
                    ::_exit(1);
        });
    };
    const pid_t first = writer("A"), second = writer("B");
    EXPECT_EQ(ExitStatus(first), 0);
    EXPECT_EQ(ExitStatus(second), 0);

    const IniProfile profile(path);
    int missing = 0;
    for (int i = 0; i < kWrites; ++i)
        for (const char* prefix : {"A", "B"})
            missing += profile.ReadInt("Settings", prefix + std::to_string(i), -1) != i;
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"VDFlash.ini", "VDFlash.ini.lock"}));
}

// Version n of a file large enough that a kill often lands in the middle of writing it.
std::string Version(int n)
{
    std::string text = "[Settings]\nCount=" + std::to_string(n) + "\n";
    for (int line = 0; line < 4000; ++line)
        text += "Pad" + std::to_string(line) + "=" + std::string(40, static_cast<char>('a' + n % 26)) + "\n";
    return text + "End=" + std::to_string(n) + "\n";
}

int CountIn(const std::string& path)
{
    std::string text;
    if (!sys::ReadWholeFile(path, text) || text.rfind("[Settings]\nCount=", 0) != 0)
        return 0;
    return std::stoi(text.substr(17));
}

TEST(SharedFile, AWriterKilledAtAnyMomentLeavesNoTornFileAndNoStrayOne)
{
    TempDir dir;
    const std::string path = dir / "comports.ini";
    int torn = 0;
    for (int round = 0; round < 60; ++round) {
        const int before = CountIn(path);
        const pid_t writer = Fork([&path, before] {
            for (int n = before + 1;; ++n)
                sys::UpdateFile(path, [n](const std::string&) { return std::optional<std::string>(Version(n)); });
        });
        while (CountIn(path) == before) // its first write is whole; the kill falls into a later one
            ::sched_yield();
        ::kill(writer, SIGKILL);
        ExitStatus(writer);
        std::string text;
        ASSERT_TRUE(sys::ReadWholeFile(path, text));
        torn += text != Version(CountIn(path));
    }
    EXPECT_EQ(torn, 0);

    // The next writer clears whatever a killed one may have named.
    ASSERT_EQ(sys::UpdateFile(path, [](const std::string&) { return std::optional<std::string>(Version(0)); }), "");
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"comports.ini", "comports.ini.lock"}));
}

const sys::FileChange kWriteNew = [](const std::string&) { return std::optional<std::string>("[Ports]\nCOM1=/dev/ttyS0\n"); };

// The folder that a settings or COM map file goes into: made when missing, and used only
// where no one else can put a file in its place or point its name elsewhere, even when
// root runs a program with another user's HOME.
TEST(SharedFile, IsWrittenOnlyIntoAFolderOfTheUsersOwn)
{
    TempDir dir;
    EXPECT_EQ(sys::UpdateFile(dir / "config/Korventa Systems/comports.ini", kWriteNew), "");
    EXPECT_EQ(ReadFile(dir / "config/Korventa Systems/comports.ini"), "[Ports]\nCOM1=/dev/ttyS0\n");

    const std::string elsewhere = (dir / "elsewhere");
    ::mkdir(elsewhere.c_str(), 0700);
    ::symlink(elsewhere.c_str(), (dir / "linked").c_str());
    EXPECT_EQ(sys::UpdateFile(dir / "linked/comports.ini", kWriteNew), "its folder " + dir / "linked" + " is a symbolic link");

    const std::string theirs = dir / "theirs";
    ::mkdir(theirs.c_str(), 0755);
    ::chown(theirs.c_str(), 65534, 65534);
    EXPECT_EQ(sys::UpdateFile(theirs + "/comports.ini", kWriteNew), "its folder " + theirs + " belongs to another user");

    ::symlink((elsewhere + "/victim.ini").c_str(), (dir / "config/Korventa Systems/VDFlash.ini").c_str());
    EXPECT_EQ(sys::UpdateFile(dir / "config/Korventa Systems/VDFlash.ini", kWriteNew),
              dir / "config/Korventa Systems/VDFlash.ini" + " is a symbolic link");
    EXPECT_EQ(Names(elsewhere), std::set<std::string>());

    const sys::ComPortMap map = sys::ComPortMap::ForUser(dir / "linked/comports.ini", {"/dev/ttyUSB0"});
    EXPECT_EQ(map.SaveProblem(), "its folder " + dir / "linked" + " is a symbolic link");
    EXPECT_EQ(map.DevicePath(1), "/dev/ttyUSB0") << "the numbers still serve this run";
}

TEST(SharedFile, AWriterHeldUpByAnotherGivesUpAfterAFewSeconds)
{
    TempDir dir;
    const std::string path = dir.Write("VDFlash.ini", "[Settings]\nBaud=9600\n");
    const sys::UniqueFd holder(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_EQ(::flock(holder.Get(), LOCK_EX), 0);
    const FakeWaitClock clock;
    EXPECT_EQ(sys::UpdateFile(path, kWriteNew, clock), "another program has held " + path + ".lock for 5 s");
    EXPECT_GE(clock.Waited(), sys::kLockPatience);
    EXPECT_EQ(ReadFile(path), "[Settings]\nBaud=9600\n");
}

} // namespace
