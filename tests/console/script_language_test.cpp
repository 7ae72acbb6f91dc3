/*
 * Checks how update-script lines are read, how a command line is cut into words, and how a command
 * name is turned into a program path. ParseLine gives one ScriptStep per line, and its kind, text
 * and echoed flag are compared with a table. ParseScript cuts a whole script into steps.
 * FindCommand takes a name, a current directory and a PATH string. The helpers Tool and Found make
 * executable files in temporary directories and reduce a lookup to a path, or to "" for any result
 * but Found. IsTrustedInCurrentDirectory is tested on its own, with owner and mode given directly.
 */
#include "command_lookup.h"
#include "script_steps.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using Kind = ScriptStep::Kind;

// One table row: the input line, the step kind and text expected, and whether the line is echoed.
// Echoed is false for a blank line and for a line whose first non-blank character is @.
struct LineCase {
    const char* line;
    Kind kind;
    const char* text;
    bool echoed;
};

// GoogleTest finds this PrintTo by argument lookup, so a failing case is named by its input line.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.line; }

class ScriptLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ScriptLine, IsUnderstoodAsTheInterpreterDoes)
{
    const ScriptStep step = ParseLine(GetParam().line);
    EXPECT_EQ(step.kind, GetParam().kind);
    EXPECT_EQ(step.text, GetParam().text);
    EXPECT_EQ(step.echoed, GetParam().echoed);
}

// Among the cases: a trailing \r is dropped, keywords match in any case, and "echo." prints an
// empty line. Only the one blank after "echo" is dropped, so three blanks leave two in the text.
// Repeated @ and blanks are skipped. "pauses" is not a keyword and runs as a command, and a run
// line keeps its text unchanged.
INSTANTIATE_TEST_SUITE_P(
    UpdateScriptLines, ScriptLine,
    ::testing::Values(LineCase{"echo off\r", Kind::EchoOff, "", true}, LineCase{"@echo off", Kind::EchoOff, "", false},
                      LineCase{"ECHO ON", Kind::EchoOn, "", true}, LineCase{"echo", Kind::EchoState, "", true},
                      LineCase{"cls", Kind::Clear, "", true}, LineCase{"echo.", Kind::Print, "", true},
                      LineCase{"echo   Serial port = COM3", Kind::Print, "  Serial port = COM3", true},
                      LineCase{"echo Vandrel5 Plus Firmware Update", Kind::Print, "Vandrel5 Plus Firmware Update", true},
                      LineCase{"pause", Kind::Pause, "", true}, LineCase{"rem note", Kind::Nothing, "", true},
                      LineCase{"   ", Kind::Nothing, "", false}, LineCase{"@ ", Kind::Nothing, "", false},
                      LineCase{"@", Kind::Nothing, "", false}, LineCase{" @\t@ \r", Kind::Nothing, "", false},
                      LineCase{"  @  echo hi", Kind::Print, "hi", false},
                      LineCase{"clRFU.exe   VD4-NW.bin  -v", Kind::Run, "clRFU.exe   VD4-NW.bin  -v", true},
                      LineCase{"pauses", Kind::Run, "pauses", true}));

TEST(ScriptLanguage, CommandLinesSplitAtBlanksAndKeepQuotedWordsWhole)
{
    // Runs of blanks count as one separator, so no empty words appear.
    EXPECT_EQ(SplitCommandLine("clRFU.exe   VD4-NW.bin  -v  -s 3:57600  -cl coldload.bin  -pb pilot.bin"),
              (std::vector<std::string>{"clRFU.exe", "VD4-NW.bin", "-v", "-s", "3:57600", "-cl", "coldload.bin", "-pb",
                                        "pilot.bin"}));
    // Quotes are removed from the words they keep whole, and a tab separates words as a blank
    // does.
    EXPECT_EQ(SplitCommandLine("\"my tool\" \"a b\"\tc"), (std::vector<std::string>{"my tool", "a b", "c"}));
    // A script yields one step per line, whether lines end in \r\n or \n, and the last line counts
    // without a line end.
    EXPECT_EQ(ParseScript("echo.\r\ncls\npause").size(), 3U);
}

// Writes a shell script and gives it exactly the permission bits in mode; by default only the
// owner may read, write and run it.
std::string Tool(const TempDir& dir, const std::string& name, fs::perms mode = fs::perms::owner_all)
{
    const std::string path = dir.Write(name, "#!/bin/sh\n");
    fs::permissions(path, mode);
    return path;
}

// Untrusted and every other failed result come out as "", the same as not found.
std::string Found(const std::string& name, const std::string& currentDirectory, const std::string& path)
{
    const FoundCommand found = FindCommand(name, currentDirectory, path);
    return found.result == FoundCommand::Result::Found ? found.path : "";
}

TEST(CommandLookup, CommandsAreFoundInTheCurrentDirectoryFirstThenAlongPath)
{
    TempDir here, elsewhere;
    const std::string local = Tool(here, "clRFU");
    const std::string onPath = Tool(elsewhere, "clRFU");
    const std::string other = Tool(elsewhere, "other.exe");
    here.Write("plain", "not executable");
    const std::string path = "/nonexistent:" + elsewhere.Path().string();
    // "clRFU.exe" finds the file "clRFU" in the current directory before the copy on PATH. The
    // PATH entry that does not exist is passed over.
    EXPECT_EQ(Found("clRFU.exe", here.Path(), path), local);
    // With an empty PATH, the current directory is the only place searched, and the extension
    // matches in any letter case.
    EXPECT_EQ(Found("clRFU.EXE", elsewhere.Path(), ""), onPath);
    EXPECT_EQ(Found("other.exe", here.Path(), path), other);
    // A file without execute permission is not a command.
    EXPECT_EQ(Found("plain", here.Path(), path), "");
    EXPECT_EQ(Found("missing.exe", here.Path(), path), "");
    // A name that is already a path is used as it stands.
    EXPECT_EQ(Found(onPath, here.Path(), ""), onPath);
}

TEST(CommandLookup, AProgramInTheCurrentDirectoryThatOthersCanWriteIsNotRun)
{
    using enum fs::perms;
    TempDir here, elsewhere;
    // Group-writable, so it is rejected even though a usable copy exists on PATH: the lookup does
    // not go on past the current directory.
    const std::string planted = Tool(here, "clRFU", owner_all | group_all | others_read | others_exec);
    Tool(here, "sub/tool", owner_all | others_all);
    const std::string onPath = Tool(elsewhere, "clRFU", owner_all | group_all | others_all);
    const auto result = [&](const std::string& name, const std::string& path) {
        return FindCommand(name, here.Path(), path).result;
    };
    EXPECT_EQ(result("clRFU.exe", elsewhere.Path()), FoundCommand::Result::Untrusted);
    // The path of the rejected file is still reported.
    EXPECT_EQ(FindCommand("clRFU.exe", here.Path(), "").path, planted);
    // A relative name with a slash resolves in the current directory, so the world-writable file
    // it names is rejected too.
    EXPECT_EQ(result("sub/tool", ""), FoundCommand::Result::Untrusted);
    // The current directory reached along PATH is still the current directory.
    EXPECT_EQ(result("clRFU", "."), FoundCommand::Result::Untrusted);
    // PATH names the current directory by its full path rather than ".", and the file is still
    // rejected.
    EXPECT_EQ(FindCommand("clRFU", elsewhere.Path(), here.Path().string()).result, FoundCommand::Result::Untrusted);
    // Elsewhere along PATH, the system's rules hold.
    EXPECT_EQ(FindCommand("clRFU", here.Path() / "sub", elsewhere.Path()).path, onPath);
}

struct TrustCase {
    const char* what;
    uid_t owner;
    mode_t mode;
    bool trusted;
};

void PrintTo(const TrustCase& c, std::ostream* out) { *out << c.what; }

class CurrentDirectoryTrust : public ::testing::TestWithParam<TrustCase> {};

TEST_P(CurrentDirectoryTrust, OnlyTheUsersOwnOrRootsFilesThatNoOneElseCanWrite)
{
    // With the user fixed at 1000, owners 1000 and 0 are accepted and 1001 is not.
    constexpr uid_t user = 1000;
    EXPECT_EQ(IsTrustedInCurrentDirectory(GetParam().owner, GetParam().mode, user), GetParam().trusted);
}

// The set-user-id bit does not matter; any group or other write bit does, even on root's files.
INSTANTIATE_TEST_SUITE_P(Owners, CurrentDirectoryTrust,
                         ::testing::Values(TrustCase{"own", 1000, 0755, true}, TrustCase{"root's", 0, 0755, true},
                                           TrustCase{"own, set-user-id", 1000, 04700, true},
                                           TrustCase{"another user's", 1001, 0755, false},
                                           TrustCase{"own, group-writable", 1000, 0775, false},
                                           TrustCase{"own, world-writable", 1000, 0757, false},
                                           TrustCase{"root's, world-writable", 0, 0777, false}));

} // namespace
