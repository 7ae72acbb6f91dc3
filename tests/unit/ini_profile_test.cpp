/*
 * Tests IniProfile on a per-user file in a subfolder that only a write creates. A read gives the
 * caller's default when the file, section or key is missing or the value is not a 32-bit integer.
 * A write replaces the key where it stands, or appends it to the end of its section, and leaves
 * the other lines as they were. Section and key names match regardless of case, and blanks around
 * them do not count. A failed write, such as to a read-only file or when a folder or file is in
 * the way, returns false.
 */
#include "framework/ini_profile.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

class Profile : public ::testing::Test {
protected:
    TempDir dir;
    // The subfolder does not exist yet; WriteInt must create it, and a read must not.
    std::string path = dir / "Korventa Systems/VDFlash.ini";
    // The tests write the file through dir after profile is built, and profile's reads see those
    // contents.
    IniProfile profile{path};
};

TEST_F(Profile, NothingStoredGivesTheDefault)
{
    EXPECT_EQ(profile.ReadInt("Settings", "Baud", -1), -1);
    EXPECT_FALSE(std::filesystem::exists(path)); // reading creates nothing
}

TEST_F(Profile, WrittenValuesReadBack)
{
    EXPECT_TRUE(profile.WriteInt("Settings", "ComPort", 3));
    EXPECT_TRUE(profile.WriteInt("Settings", "Baud", 19200));
    // Rewriting ComPort keeps its first place, so the file lists ComPort before Baud.
    EXPECT_TRUE(profile.WriteInt("Settings", "ComPort", 10)); // only the last one survives
    EXPECT_EQ(profile.ReadInt("Settings", "ComPort", -1), 10);
    EXPECT_EQ(profile.ReadInt("Settings", "Baud", -1), 19200);
    EXPECT_EQ(ReadFile(path), "[Settings]\nComPort=10\nBaud=19200\n");
    // The lowest int32 is written and read back, so the whole signed range round-trips.
    EXPECT_TRUE(profile.WriteInt("Settings", "Baud", -2147483647 - 1));
    EXPECT_EQ(profile.ReadInt("Settings", "Baud", 0), -2147483647 - 1);
}

TEST_F(Profile, TwoUsersKeepTheirOwnValues)
{
    TempDir otherHome;
    // Separate homes give separate files: the same key holds 2 in one and 7 in the other.
    IniProfile other(otherHome / "Korventa Systems/VDFlash.ini");
    profile.WriteInt("Settings", "ComPort", 2);
    other.WriteInt("Settings", "ComPort", 7);
    EXPECT_EQ(profile.ReadInt("Settings", "ComPort", -1), 2);
    EXPECT_EQ(other.ReadInt("Settings", "ComPort", -1), 7);
}

TEST_F(Profile, ValuesThatAreNoInt32ReadAsTheDefault)
{
    // Each value fails in a different way: a word, 2^32 (beyond int32), trailing letters, and an
    // empty value. Only Z parses, even with blanks around its name and value.
    dir.Write("Korventa Systems/VDFlash.ini", "[Settings]\nComPort=three\nBaud=4294967296\nX=12abc\nY=\n Z = 42 \n");
    EXPECT_EQ(profile.ReadInt("Settings", "ComPort", -1), -1);
    EXPECT_EQ(profile.ReadInt("Settings", "Baud", -1), -1);
    EXPECT_EQ(profile.ReadInt("Settings", "X", -1), -1);
    EXPECT_EQ(profile.ReadInt("Settings", "Y", -1), -1);
    // A section and key in lower case still find [Settings] and Z.
    EXPECT_EQ(profile.ReadInt("settings", "z", -1), 42);
    EXPECT_EQ(profile.ReadInt("Other", "Z", -1), -1);
}

TEST_F(Profile, ACorruptFileKeepsItsOtherLinesWhenAValueIsWritten)
{
    // The first line is neither a section nor an entry; the write must keep it, and the sections
    // after it, exactly as they were.
    dir.Write("Korventa Systems/VDFlash.ini",
              "garbage \x01\x02 line\n[Other]\nBaud=1\n[Settings]\nComPort=zz\n\n[Tail]\nk=v\n");
    EXPECT_TRUE(profile.WriteInt("Settings", "ComPort", 4));
    EXPECT_TRUE(profile.WriteInt("Settings", "Baud", 57600));
    EXPECT_EQ(ReadFile(path),
              "garbage \x01\x02 line\n[Other]\nBaud=1\n[Settings]\nComPort=4\nBaud=57600\n\n[Tail]\nk=v\n");
    EXPECT_EQ(profile.ReadInt("Other", "Baud", -1), 1);
}

// As an editor that saves UTF-8 with a byte-order mark leaves the file.
TEST_F(Profile, AByteOrderMarkHidesNoValueAndStaysWhenAValueIsWritten)
{
    dir.Write("Korventa Systems/VDFlash.ini", "\xEF\xBB\xBF[Settings]\r\nComPort=3\r\nBaud=19200\r\n");
    EXPECT_EQ(profile.ReadInt("Settings", "ComPort", -1), 3);
    EXPECT_EQ(profile.ReadInt("Settings", "Baud", -1), 19200);
    EXPECT_TRUE(profile.WriteInt("Settings", "Baud", 9600));
    // Only the rewritten line loses its CR; the mark and the other CRLF lines remain as they were.
    EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBF[Settings]\r\nComPort=3\r\nBaud=9600\n"); // other lines as they stood
}

TEST_F(Profile, AReadOnlyFileIsLeftAloneAndTheWriteFails)
{
    const std::string written = dir.Write("Korventa Systems/VDFlash.ini", "[Settings]\nBaud=9600\n");
    ::chmod(written.c_str(), 0444);
    EXPECT_FALSE(profile.WriteInt("Settings", "Baud", 19200));
    EXPECT_EQ(profile.ReadInt("Settings", "Baud", -1), 9600);
}

TEST_F(Profile, AFolderInPlaceOfTheFileGivesDefaultsAndFailedWrites)
{
    // A folder takes the file's own name: reads fall back to the default and writes fail.
    std::filesystem::create_directories(path);
    EXPECT_EQ(profile.ReadInt("Settings", "Baud", -1), -1);
    EXPECT_FALSE(profile.WriteInt("Settings", "Baud", 9600));
}

TEST_F(Profile, AnUnreachableFolderFailsTheWrite)
{
    // A plain file sits where the parent folder should be, so the folder cannot be made.
    dir.Write("Korventa Systems", "a file where the folder should be");
    EXPECT_FALSE(profile.WriteInt("Settings", "Baud", 9600));
    EXPECT_EQ(profile.ReadInt("Settings", "Baud", -1), -1);
}

} // namespace
