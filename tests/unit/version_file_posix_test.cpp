// The version file on POSIX systems: special files, locks and permissions.

#include "selection/version_file.h"
#include "system/unique_fd.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(VersionFileProblems, AFifoNeverBlocks)
{
    TempDir root;
    std::filesystem::create_directories(root.Path() / "fifo");
    ASSERT_EQ(::mkfifo((root / "fifo/Version.txt").c_str(), 0600), 0);
    EXPECT_EQ(ReadFirmwareVersion((root / "fifo").c_str()).Str(), "???");
}

TEST(VersionFileProblems, AFileHeldByAnotherProgramCountsAsUnreadable)
{
    TempDir bin;
    const std::string path = bin.Write("Version.txt", "1.05\r\n");
    sys::UniqueFd holder(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(holder.IsOpen());
    // An exclusive flock held through a separate descriptor makes the file unreadable to the
    // reader. Reset closes that descriptor and drops the lock, after which the same file reads
    // "1.05".
    ASSERT_EQ(::flock(holder.Get(), LOCK_EX), 0);
    EXPECT_EQ(ReadFirmwareVersion(bin.Path().c_str()).Str(), "???");
    holder.Reset();
    EXPECT_EQ(ReadFirmwareVersion(bin.Path().c_str()).Str(), "1.05");
}

TEST(VersionFileProblems, NoReadPermissionGivesQuestionMarksForAnOrdinaryUser)
{
    // Root is refused up front because it could read the file even with mode 0.
    ASSERT_NE(::geteuid(), 0U) << "root reads every file: scripts/test runs this as an ordinary user";
    TempDir bin;
    const std::string path = bin.Write("Version.txt", "1.05");
    ::chmod(path.c_str(), 0);
    EXPECT_EQ(ReadFirmwareVersion(bin.Path().c_str()).Str(), "???");
}

} // namespace
