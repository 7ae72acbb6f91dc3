// Files on POSIX systems: causes from errno values, symbolic links, a full disk.

#include "framework/cfile.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cerrno>
#include <filesystem>

namespace {

// Pairs an errno value with the cause number CauseFromOsError must give for it; errno 0 gives
// cause 0.
struct ErrnoCase {
    int error;
    int cause;
};

// Lets gtest name a failing case by its errno value in the test output.
void PrintTo(const ErrnoCase& c, std::ostream* out) { *out << "errno " << c.error; }

class ErrnoToCause : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(ErrnoToCause, MapsTheSystemErrorToTheFileCause)
{
    EXPECT_EQ(CFileException::CauseFromOsError(GetParam().error), GetParam().cause);
}

// Several errno values share one cause: ENOTDIR and ENAMETOOLONG give 3, EMFILE and ENFILE 4,
// EACCES, EPERM and EROFS 5, ETXTBSY and EBUSY 11, ENOSPC and EDQUOT 13, and EINVAL, ELOOP and
// EEXIST all give 1.
INSTANTIATE_TEST_SUITE_P(
    Errors, ErrnoToCause,
    ::testing::Values(ErrnoCase{0, 0}, ErrnoCase{ENOENT, 2}, ErrnoCase{ENOTDIR, 3}, ErrnoCase{ENAMETOOLONG, 3},
                      ErrnoCase{EMFILE, 4}, ErrnoCase{ENFILE, 4}, ErrnoCase{EACCES, 5}, ErrnoCase{EPERM, 5},
                      ErrnoCase{EROFS, 5}, ErrnoCase{EBADF, 6}, ErrnoCase{EIO, 10}, ErrnoCase{ETXTBSY, 11},
                      ErrnoCase{EBUSY, 11}, ErrnoCase{ENOSPC, 13}, ErrnoCase{EDQUOT, 13}, ErrnoCase{EINVAL, 1},
                      ErrnoCase{ELOOP, 1}, ErrnoCase{EEXIST, 1}));

TEST(File, CreateRefusesASymbolicLinkAndLeavesItsTargetAlone)
{
    TempDir dir;
    const std::string target = dir.Write("precious.txt", "keep me");
    // The link is the name that gets opened; a create through it must fail rather than empty
    // precious.txt, which the last check reads back unchanged.
    std::filesystem::create_symlink(target, dir.Path() / "s.bat");
    CFile file;
    EXPECT_FALSE(file.Open((dir / "s.bat").c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive));
    EXPECT_EQ(ReadFile(target), "keep me");
}

TEST(File, WriteToAFullDiskThrowsDiskFull)
{
    // /dev/full opens normally but fails every write with ENOSPC; the test is skipped where that
    // device does not exist.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    CFile full;
    ASSERT_TRUE(full.Open("/dev/full", CFile::modeReadWrite));
    try {
        full.Write("x", 1);
        FAIL() << "a write to /dev/full must throw";
    } catch (const CFileException& error) {
        EXPECT_EQ(error.m_cause, CFileException::diskFull);
        // The exception carries the path that was given to Open.
        EXPECT_EQ(error.m_strFileName.Str(), "/dev/full");
    }
}

} // namespace
