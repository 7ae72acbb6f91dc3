/*
 * Works out the program directory from how the process was launched. LaunchProgramDir reads the
 * launch and executable path from the application environment and passes them to
 * ProgramDirOfLaunch. A whole command line goes to ProgramDirFromCommandLine, which lower-cases it
 * and keeps the program path up to its last backslash; any other form is cut to its own directory.
 * An empty result falls back to the executable's directory. The local helpers take a lead-byte
 * predicate so that the second byte of a double-byte character never matches a quote, space or
 * backslash.
 */
#include "app/program_directory.h"

#include "framework/code_page.h"
#include "framework/cwinapp.h"
#include "framework/paths.h"

#include <cctype>
#include <string>

// The default predicate: every byte counts as a character of its own, so scans go byte by byte.
bool NoLeadBytes(unsigned char) { return false; }

namespace {

// Space, or tab through carriage return: tab, line feed, vertical tab, form feed and carriage
// return.
bool IsWhiteSpace(char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

// Lower-cases single-byte characters only; the second byte of a double-byte character
// is never a letter of its own.
std::string Lowered(const std::string& text, LeadBytePredicate isLeadByte)
{
    std::string lowered = text;
    for (std::size_t i = 0; i < lowered.size(); ++i) {
        const auto byte = static_cast<unsigned char>(lowered[i]);
        // Skips the trail byte unchanged; a lead byte at the very end steps past size and ends the
        // loop.
        if (isLeadByte(byte))
            ++i;
        else
            lowered[i] = static_cast<char>(std::tolower(byte));
    }
    return lowered;
}

// Index of the first ch at or after start, stepping over double-byte characters; npos if none.
std::size_t FindChar(const std::string& text, char ch, std::size_t start, LeadBytePredicate isLeadByte)
{
    for (std::size_t i = start; i < text.size(); ++i) {
        if (isLeadByte(static_cast<unsigned char>(text[i])))
            ++i;
        else if (text[i] == ch)
            return i;
    }
    return std::string::npos;
}

std::size_t FindLastChar(const std::string& text, char ch, LeadBytePredicate isLeadByte)
{
    std::size_t last = std::string::npos;
    // Scans forward from each hit, because only a forward walk knows which bytes are trail bytes.
    for (std::size_t at = FindChar(text, ch, 0, isLeadByte); at != std::string::npos;
         at = FindChar(text, ch, at + 1, isLeadByte))
        last = at;
    return last;
}

} // namespace

CString ProgramDirFromCommandLine(const CString& commandLine, LeadBytePredicate isLeadByte)
{
    std::string line = Lowered(commandLine.Str(), isLeadByte);
    std::string programPath;
    if (!line.empty() && line.front() == '"') {
        // Blanking the opening quote lets the trim below drop it with any spaces after it. For
        // example, `"C:\My App\x.exe" -v` becomes `c:\my app\x.exe" -v`, and the path ends at the
        // closing quote.
        line.front() = ' ';
        std::size_t first = 0;
        while (first < line.size() && IsWhiteSpace(line[first]))
            ++first;
        line.erase(0, first);
        const std::size_t quote = FindChar(line, '"', 0, isLeadByte);
        // A quote never closed leaves programPath empty, so the result is empty.
        if (quote != std::string::npos)
            programPath = line.substr(0, quote);
    } else {
        // With no space, FindChar returns npos and substr keeps the whole line.
        programPath = line.substr(0, FindChar(line, ' ', 0, isLeadByte));
    }
    const std::size_t backslash = FindLastChar(programPath, '\\', isLeadByte);
    // `x.exe` has no backslash and gives an empty string; `c:\x.exe` gives `c:`.
    return backslash == std::string::npos ? CString() : CString(programPath.substr(0, backslash));
}

CString ProgramDirOfLaunch(const LaunchCommand& launch, const CString& executablePath, LeadBytePredicate isLeadByte)
{
    const CString launched = launch.form == LaunchCommand::Form::CommandLine
                                 ? ProgramDirFromCommandLine(CString(launch.text), isLeadByte)
                                 : AfxDirectoryOf(CString(launch.text));
    return launched.IsEmpty() ? AfxDirectoryOf(executablePath) : launched;
}

CString LaunchProgramDir()
{
    const AppEnvironment& environment = AfxGetApp()->Environment();
    return AfxAbsolutePath(ProgramDirOfLaunch(environment.launch, CString(environment.executablePath), AfxIsLeadByte));
}
