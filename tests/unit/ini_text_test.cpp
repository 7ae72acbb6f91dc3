// Our reading of INI texts against libinih's, for what the program reads: the settings'
// two integers and a whole section's entries in file order.

#include "system/ini_text.h"

#include <gtest/gtest.h>
#include <ini.h>

#include <optional>
#include <ostream>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// What libinih reports for one section: the section asked for and the entries found under it.
struct InihReading {
    std::string section;
    Entries entries; // of section, in file order
};

// Handler for ini_parse_string. It is called once per entry, keeps those whose section matches
// regardless of case, and returns 1, which libinih takes as success so that parsing goes on.
int CollectEntry(void* user, const char* section, const char* name, const char* value)
{
    auto& reading = *static_cast<InihReading*>(user);
    if (::strcasecmp(section, reading.section.c_str()) == 0)
        reading.entries.emplace_back(name, value);
    return 1;
}

// ini_parse_string returns 0 only when it met no error; any other result fails the test and shows
// the text.
Entries InihEntries(const std::string& text, const std::string& section)
{
    InihReading reading{section, {}};
    EXPECT_EQ(::ini_parse_string(text.c_str(), CollectEntry, &reading), 0) << text;
    return reading.entries;
}

// The first entry of that name, as the program takes it.
std::optional<std::string> FirstValue(const Entries& entries, const std::string& name)
{
    // Names compare regardless of case, and among duplicates the first one wins.
    for (const auto& [key, value] : entries)
        if (::strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    return std::nullopt;
}

// FindValue reports through its bool whether the key was found, so an empty value comes back as an
// empty string rather than nullopt.
std::optional<std::string> OurValue(const std::string& text, const std::string& section, const std::string& name)
{
    std::string value;
    if (sys::ini::FindValue(text, section, name, value))
        return value;
    return std::nullopt;
}

struct IniCase {
    const char* name;
    std::string text;
};

void PrintTo(const IniCase& c, std::ostream* out) { *out << c.name; }

// The UTF-8 byte-order mark that some editors write at the start of a file.
const std::string kBom = "\xEF\xBB\xBF";

class IniReading : public ::testing::TestWithParam<IniCase> {};

// For each text three things must agree: the whole [Settings] entry list, the raw ComPort and Baud
// strings, and the numbers ParseInt32 makes of them.
TEST_P(IniReading, OursAgreesWithInih)
{
    const std::string& text = GetParam().text;
    const Entries theirs = InihEntries(text, "Settings");
    EXPECT_EQ(sys::ini::Entries(text, "Settings"), theirs);
    for (const char* name : {"ComPort", "Baud"}) {
        const std::optional<std::string> ours = OurValue(text, "Settings", name);
        EXPECT_EQ(ours, FirstValue(theirs, name)) << name;
        // Both start at -1, so a key that neither reader finds compares equal.
        int ourNumber = -1;
        int theirNumber = -1;
        if (ours)
            sys::ini::ParseInt32(*ours, ourNumber);
        if (const auto value = FirstValue(theirs, name))
            sys::ini::ParseInt32(*value, theirNumber);
        EXPECT_EQ(ourNumber, theirNumber) << name;
    }
}

// In SectionTwice the entries of both [Settings] blocks form one list. In FirstOfTwoEntries
// ComPort is 2, the first one. In ByteOrderMarkBeforeAnEntry ComPort=1 stands before any section,
// so only 2 counts.
INSTANTIATE_TEST_SUITE_P(
    Texts, IniReading,
    ::testing::Values(IniCase{"Plain", "[Settings]\nComPort=3\nBaud=19200\n"},
                      IniCase{"ByteOrderMark", kBom + "[Settings]\nComPort=3\nBaud=19200\n"},
                      IniCase{"ByteOrderMarkAndCrLf", kBom + "[Settings]\r\nComPort=7\r\nBaud=57600\r\n"},
                      IniCase{"ByteOrderMarkThenBlankLines", kBom + "\n\n[Settings]\nBaud=9600\n"},
                      IniCase{"ByteOrderMarkBeforeAnEntry", kBom + "ComPort=1\n[Settings]\nComPort=2\n"},
                      IniCase{"CrLf", "[Settings]\r\nComPort=10\r\nBaud=115200\r\n"},
                      IniCase{"NoFinalLineEnd", "[Settings]\nComPort=4"},
                      // an indented line after an entry is that entry's next line for inih: not ours to write
                      IniCase{"BlanksAroundNamesAndValues", "[Settings]\n  ComPort =  5 \nBaud\t=\t9600\t\n"},
                      IniCase{"NamesInAnotherCase", "[settings]\ncomport=6\nBAUD=19200\n"},
                      IniCase{"OtherSectionsAround", "[Other]\nComPort=1\n[Settings]\nComPort=8\n[Tail]\nBaud=1\n"},
                      IniCase{"SectionTwice", "[Settings]\nComPort=2\n[Other]\nComPort=5\n[Settings]\nBaud=9600\n"},
                      IniCase{"FirstOfTwoEntries", "[Settings]\nComPort=2\nComPort=9\n"},
                      IniCase{"CommentLines", "[Settings]\n;ComPort=9\n# Baud=1\nBaud=57600\n"},
                      IniCase{"EmptyValue", "[Settings]\nComPort=\nBaud=\n"},
                      IniCase{"NotNumbers", "[Settings]\nComPort=three\nBaud=4294967296\n"},
                      IniCase{"NegativeAndSigned", "[Settings]\nComPort=-5\nBaud=+9600\n"},
                      IniCase{"EqualsInTheValue", "[Settings]\nComPort=3=4\n"},
                      IniCase{"Empty", ""},
                      IniCase{"OnlyAByteOrderMark", kBom}),
    [](const ::testing::TestParamInfo<IniCase>& row) { return std::string(row.param.name); });

TEST(IniWriting, AByteOrderMarkStaysAndItsFirstSectionTakesTheValue)
{
    // WithValue replaces the value where it stands and keeps the mark in front.
    const std::string text = kBom + "[Settings]\nComPort=3\nBaud=19200\n";
    EXPECT_EQ(sys::ini::WithValue(text, "Settings", "ComPort", "4"), kBom + "[Settings]\nComPort=4\nBaud=19200\n");
    // A text that is only the mark gets the new section after the mark; an empty text gets the
    // section with no mark.
    EXPECT_EQ(sys::ini::WithValue(kBom, "Settings", "Baud", "9600"), kBom + "[Settings]\nBaud=9600\n");
    EXPECT_EQ(sys::ini::WithValue("", "Settings", "Baud", "9600"), "[Settings]\nBaud=9600\n");
}

} // namespace
