#include "selection/version_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>

namespace {

struct VersionCase {
    const char* name;
    std::string bytes;
    const char* version;
};

void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.name; }

class VersionFile : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionFile, GivesTheTextAtTheStart)
{
    TempDir bin;
    bin.Write("Version.txt", GetParam().bytes);
    EXPECT_EQ(ReadFirmwareVersion(bin.String().c_str()).Str(), GetParam().version);
}

INSTANTIATE_TEST_SUITE_P(
    Contents, VersionFile,
    ::testing::Values(VersionCase{"LineEnd", "1.05\r\n", "1.05"}, VersionCase{"NoLineEnd", "1.05", "1.05"},
                      VersionCase{"LongLineIsCut", "2.10 beta build 7\r\n", "2.10 beta "},
                      VersionCase{"LeadingBlankKept", " 1.05\r\n", " 1.05"},
                      VersionCase{"Utf8Bom", "\xEF\xBB\xBF" "1.05", "???"},
                      VersionCase{"Utf16LeBom", "\xFF\xFE" "1", "???"}, VersionCase{"Utf16BeBom", "\xFE\xFF", "???"},
                      VersionCase{"StartsWithLineEnd", "\r\n1.05", "???"},
                      VersionCase{"Utf16WithoutBom", std::string("1\0.\0" "0\0" "5\0", 8), "1"},
                      VersionCase{"ExactlyTen", "1234567890abc", "1234567890"},
                      VersionCase{"Empty", "", "???"}, VersionCase{"TabEnds", "1.0\t5", "1.0"},
                      VersionCase{"DeleteEnds", "1.0\x7F", "1.0"}),
    [](const ::testing::TestParamInfo<VersionCase>& row) { return std::string(row.param.name); });

TEST(VersionFileProblems, GiveQuestionMarks)
{
    TempDir root;
    EXPECT_EQ(ReadFirmwareVersion((root / "missing").c_str()).Str(), "???"); // no bin folder
    EXPECT_EQ(ReadFirmwareVersion(root.String().c_str()).Str(), "???");     // no file

    std::filesystem::create_directories(root.Path() / "dir/Version.txt"); // a folder where the file should be
    EXPECT_EQ(ReadFirmwareVersion((root / "dir").c_str()).Str(), "???");
}

} // namespace
