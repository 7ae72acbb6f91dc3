/*
 * Tests CFile and CFileException: the message each cause produces, with or without a file name,
 * and how files opened with shareExclusive keep other openers out. A file created with modeCreate
 * stays held against other creators after Close, until Remove deletes it. Open reports a failure
 * by returning false and filling an optional CFileException, while failures after opening, such as
 * reading an unopened file or removing a missing one, throw with their cause.
 */
#include "framework/cfile.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Without a file name the message says "an unnamed file"; cause 99 is not a known cause, so it
// gets the generic text.
TEST(FileExceptionText, NamesTheFileOrAnUnnamedFile)
{
    EXPECT_EQ(CFileException(CFileException::accessDenied, 5, "/x/VDFlash.bat").GetErrorMessage().Str(),
              "Access to /x/VDFlash.bat was denied.");
    EXPECT_EQ(CFileException(CFileException::fileNotFound, 2).GetErrorMessage().Str(),
              "an unnamed file was not found.");
    EXPECT_EQ(CFileException(CFileException::badSeek, 0, "f").GetErrorMessage().Str(), "Seek failed on f");
    EXPECT_EQ(CFileException(CFileException::none, 0).GetErrorMessage().Str(), "No error occurred.");
    EXPECT_EQ(CFileException(99, 0, "f").GetErrorMessage().Str(), "An unknown error occurred while accessing f.");
}

TEST(File, AnOpenFileIsExclusive)
{
    TempDir dir;
    const std::string path = dir.Write("a.txt", "abc");
    CFile first;
    ASSERT_TRUE(first.Open(path.c_str(), CFile::modeRead | CFile::shareExclusive));
    CFile second;
    // Starts at cause 0, so the check below sees only what Open wrote into it.
    CFileException error(0, 0);
    EXPECT_FALSE(second.Open(path.c_str(), CFile::modeRead | CFile::shareExclusive, &error));
    EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
    first.Close();
    // The file was opened for reading only, so closing the first handle frees it and the same
    // exclusive open now succeeds.
    EXPECT_TRUE(second.Open(path.c_str(), CFile::modeRead | CFile::shareExclusive));
}

TEST(File, CreateEmptiesAnExistingFileAndWrites)
{
    TempDir dir;
    // The old contents are longer than the new ones, so the final check shows that modeCreate
    // truncates: only "new" remains.
    const std::string path = dir.Write("s.bat", "old contents that are longer");
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive));
    file.Write("new", 3);
    file.Close();
    EXPECT_EQ(ReadFile(path), "new");
    // Removing the file releases the hold that, as the next test shows, a created file keeps after
    // Close.
    CFile::Remove(path.c_str());
}

// A file written for another program to read (the update script): closing it lets readers
// in, but no other writer, until it is removed.
TEST(File, ACreatedFileStaysHeldAgainstWritersUntilItIsRemoved)
{
    TempDir dir;
    const std::string path = dir / "s.bat";
    constexpr unsigned kCreate = CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive;
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), kCreate));
    file.Write("ours", 4);
    file.Close();

    CFile other;
    CFileException error(0, 0);
    // The file is closed, yet a second create is refused as a sharing violation, and the contents
    // stay as written; a plain read still works.
    EXPECT_FALSE(other.Open(path.c_str(), kCreate, &error));
    EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
    EXPECT_EQ(ReadFile(path), "ours");

    CFile::Remove(path.c_str());
    EXPECT_FALSE(std::filesystem::exists(path));
    // After Remove the name is free and a fresh create succeeds; the file is removed again to
    // release its hold.
    ASSERT_TRUE(other.Open(path.c_str(), kCreate));
    other.Close();
    CFile::Remove(path.c_str());
}

TEST(File, FailuresAfterOpeningThrowWithTheirCause)
{
    TempDir dir;
    CFile closed;
    char byte = 0;
    // Read on a CFile that was never opened throws rather than returning a count.
    EXPECT_THROW(closed.Read(&byte, 1), CFileException);
    try {
        CFile::Remove((dir / "missing").c_str());
        FAIL() << "removing a missing file must throw";
    } catch (const CFileException& error) {
        EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
        // The exception from the static Remove carries no file name, unlike the one Write throws
        // in the POSIX test.
        EXPECT_TRUE(error.m_strFileName.IsEmpty());
    }
    CFile missing;
    CFileException error(0, 0);
    // Open does not throw here; it returns false and fills in the exception it was given.
    EXPECT_FALSE(missing.Open((dir / "missing").c_str(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
}

} // namespace
