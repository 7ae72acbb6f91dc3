/*
 * Checks how the program directory is worked out from the way the program was started. A raw
 * command line yields, lowercased, everything before the last backslash of its first word. That
 * word ends at a blank or tab unless it is quoted. A launch given as an argument list keeps the
 * first argument's case. A launch with no folder in it falls back to the executable's own
 * directory. The last test checks that, once the application object is built, LaunchProgramDir is
 * the relative result joined to the current directory.
 */
#include "app/program_directory.h"
#include "app/updater_app.h"
#include "framework/current_directory.h"
#include "framework/paths.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One row: a raw command line and the directory expected from it, which is empty when none can be
// taken.
struct CommandLineCase {
    const char* commandLine;
    const char* programDir;
};

// Lets gtest print a row by its command line rather than as raw bytes.
void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.commandLine; }

class CommandLineRule : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineRule, GivesTheProgramDirectory)
{
    EXPECT_EQ(ProgramDirFromCommandLine(GetParam().commandLine).Str(), GetParam().programDir);
}

// The unquoted Program Files row gives "c:" because the first word stops at the blank after
// "C:\Program". Forward slashes are not separators, so "C:/Tools/VDFlash.exe" gives nothing, and
// an unclosed quote gives nothing. Blanks and a tab at the start of a quoted path are skipped.
INSTANTIATE_TEST_SUITE_P(
    WindowsLaunches, CommandLineRule,
    ::testing::Values(CommandLineCase{"\"C:\\Program Files\\VDFlash\\VDFlash.exe\" -x", "c:\\program files\\vdflash"},
                      CommandLineCase{"C:\\Tools\\VDFlash.exe", "c:\\tools"},
                      CommandLineCase{"C:\\Tools\\VDFlash.exe -x y", "c:\\tools"},
                      CommandLineCase{"C:\\Program Files\\VDFlash\\VDFlash.exe", "c:"},
                      CommandLineCase{"C:\\VDFlash.exe", "c:"},
                      CommandLineCase{"\"C:\\VDFlash.exe\"", "c:"},
                      CommandLineCase{"VDFlash.exe", ""},
                      CommandLineCase{"C:/Tools/VDFlash.exe", ""},
                      CommandLineCase{"\"C:\\Tools\\VDFlash.exe", ""},
                      CommandLineCase{"\"  \tC:\\Tools\\VDFlash.exe\" -x", "c:\\tools"},
                      CommandLineCase{"tools\\VDFlash.exe", "tools"},
                      CommandLineCase{"D:\\VDFLASH\\Bin2\\VDFlash.EXE", "d:\\vdflash\\bin2"},
                      CommandLineCase{"C:\\Tools\\VDFlash.exe\t-x", "c:\\tools"},
                      CommandLineCase{"", ""}));

// Lead bytes of the two Shift JIS double-byte ranges, 0x81 to 0x9F and 0xE0 to 0xFC. The parser
// uses this predicate to treat the byte after a lead byte as part of the same character.
bool ShiftJisLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// With the predicate, 0x5C after 0x95 stays inside the folder name, so the directory ends at the
// real backslash that follows it.
TEST(CommandLineRule, NeverTakesTheSecondByteOfADoubleByteCharacterForABackslash)
{
    // 0x95 0x5C is one character whose second byte equals the backslash.
    EXPECT_EQ(ProgramDirFromCommandLine("C:\\\x95\x5C\\VDFlash.exe", ShiftJisLeadByte).Str(), "c:\\\x95\x5C");
    // 0x83 0x41 is one character whose second byte equals 'A': it stays as it is.
    EXPECT_EQ(ProgramDirFromCommandLine("C:\\\x83\x41\\V.exe", ShiftJisLeadByte).Str(), "c:\\\x83\x41");
}

// One launch: its form and text, the executable's own path used as the fallback, and the expected
// directory. The name becomes the test's name.
struct LaunchCase {
    const char* name;
    LaunchCommand launch;
    const char* executablePath;
    const char* programDir;
};

void PrintTo(const LaunchCase& c, std::ostream* out) { *out << c.name; }

class LaunchRule : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchRule, GivesTheProgramDirectoryOrTheExecutablesOwn)
{
    EXPECT_EQ(ProgramDirOfLaunch(GetParam().launch, GetParam().executablePath).Str(), GetParam().programDir);
}

// An argument list, whose first entry is taken as it stands, and a single command line, which is
// parsed by the rule tested above.
constexpr auto kList = LaunchCommand::Form::ArgumentList;
constexpr auto kLine = LaunchCommand::Form::CommandLine;

// "./VDFlash" yields "." rather than the executable's folder, while the bare "VDFlash" has no
// separator and so yields "/opt/VDFlash". The kLine row is lowercased from its own text, not taken
// from the fallback path.
INSTANTIATE_TEST_SUITE_P(
    Launches, LaunchRule,
    ::testing::Values(
        LaunchCase{"FirstArgumentKeepsItsCase", {kList, "/home/ann/.local/share/VDFlash/VDFlash"}, "/usr/lib/vdflash/VDFlash",
                   "/home/ann/.local/share/VDFlash"},
        LaunchCase{"RelativeFirstArgumentStaysRelative", {kList, "./VDFlash"}, "/opt/VDFlash/VDFlash", "."},
        LaunchCase{"BareNameOnThePathFallsBack", {kList, "VDFlash"}, "/opt/VDFlash/VDFlash", "/opt/VDFlash"},
        LaunchCase{"NoArgumentsFallsBack", {kList, ""}, "/opt/VDFlash/VDFlash", "/opt/VDFlash"},
        LaunchCase{"CommandLineIsLowerCased", {kLine, "\"C:\\Tools\\VDFlash.exe\" -x"}, "C:/Tools/VDFlash.exe", "c:\\tools"},
        LaunchCase{"BareNameAtAPromptFallsBack", {kLine, "VDFlash.exe"}, "/opt/VDFlash/VDFlash.exe", "/opt/VDFlash"}),
    [](const ::testing::TestParamInfo<LaunchCase>& row) { return std::string(row.param.name); });

TEST(LaunchProgramDir, IsAbsoluteSoThatTheScriptIsFoundAgainWhileBinIsCurrent)
{
    // The argument list "./VDFlash" gives the relative directory ".", which the app must turn into
    // an absolute path.
    const AppEnvironment started{"/opt/VDFlash/VDFlash", "/nonexistent", {kList, "./VDFlash"}};
    CUpdaterApp app(started, {});
    EXPECT_EQ(LaunchProgramDir(), AfxJoinPath(AfxGetCurrentDirectory(), "."));
}

} // namespace
