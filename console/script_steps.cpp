/*
 * Turns script text into ScriptStep values, one per line: echo, cls, pause and rem become their
 * own kinds, and any other line becomes a Run step with its words split. ParseScript cuts the text
 * at each '\n', ParseLine keeps the line without its trailing CR/LF for echoing, and ParseCommand
 * decides the kind. Command names are matched without regard to case.
 */
#include "script_steps.h"

#include <cctype>

namespace {

std::string Lower(std::string text)
{
    // tolower gets each byte as unsigned, so bytes above 0x7F are not passed as negative values.
    for (char& ch : text)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

} // namespace

// Quotes toggle a stretch in which blanks do not split, and the quotes themselves are dropped:
// ab"c d"e is one word, abc de. A quote makes a word even when empty, so a "" b gives three words,
// the middle one empty.
std::vector<std::string> SplitCommandLine(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (const char ch : line) {
        if (ch == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (IsBlank(ch) && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += ch;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

namespace {

ScriptStep ParseCommand(const std::string& rawLine);

} // namespace

ScriptStep ParseLine(const std::string& rawLine)
{
    ScriptStep step = ParseCommand(rawLine);
    step.line = rawLine;
    // Only the trailing CR/LF goes; leading blanks stay, so the echoed line is shown as written.
    while (!step.line.empty() && (step.line.back() == '\r' || step.line.back() == '\n'))
        step.line.pop_back();
    return step;
}

namespace {

ScriptStep ParseCommand(const std::string& rawLine)
{
    std::string line = rawLine;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    // Blanks and '@' (which hides the line while echo is on) may come in any order before
    // the command; a line of nothing else does nothing.
    std::size_t first = 0;
    bool echoed = true;
    // For example, " @ @echo off" leaves "echo off" with echoed false.
    for (; first < line.size() && (IsBlank(line[first]) || line[first] == '@'); ++first)
        if (line[first] == '@')
            echoed = false;
    line.erase(0, first);
    if (line.empty())
        return {ScriptStep::Kind::Nothing, {}, {}, false, {}};

    std::size_t nameEnd = 0;
    // The name also ends at '.', so "echo." gives the name "echo" and the rest ".".
    while (nameEnd < line.size() && !IsBlank(line[nameEnd]) && line[nameEnd] != '.')
        ++nameEnd;
    const std::string name = Lower(line.substr(0, nameEnd));
    const std::string rest = line.substr(nameEnd);
    if (name == "echo") {
        // After "echo." everything is printed as text, even nothing or a word like off: "echo.off"
        // prints "off".
        if (!rest.empty() && rest[0] == '.')
            return {ScriptStep::Kind::Print, rest.substr(1), {}, echoed, {}};
        // Only the one separator after the name is dropped, so "echo   x" prints "  x".
        std::string argument = rest.empty() ? rest : rest.substr(1); // one separator goes
        std::string trimmed = argument;
        while (!trimmed.empty() && IsBlank(trimmed.back()))
            trimmed.pop_back();
        while (!trimmed.empty() && IsBlank(trimmed.front()))
            trimmed.erase(0, 1);
        if (trimmed.empty())
            return {ScriptStep::Kind::EchoState, {}, {}, echoed, {}};
        if (Lower(trimmed) == "off")
            return {ScriptStep::Kind::EchoOff, {}, {}, echoed, {}};
        if (Lower(trimmed) == "on")
            return {ScriptStep::Kind::EchoOn, {}, {}, echoed, {}};
        // The printed text keeps its blanks; only the on/off test trims them.
        return {ScriptStep::Kind::Print, argument, {}, echoed, {}};
    }
    // Position 3 is just past the name, because leading blanks and '@' were erased; cls with any
    // argument falls through to a Run step.
    if (name == "cls" && Lower(line).find_first_not_of(" \t", 3) == std::string::npos)
        return {ScriptStep::Kind::Clear, {}, {}, echoed, {}};
    if (name == "pause" && Lower(line).find_first_not_of(" \t", 5) == std::string::npos)
        return {ScriptStep::Kind::Pause, {}, {}, echoed, {}};
    // The echoed flag is kept, but RunStep never echoes a Nothing step.
    if (name == "rem")
        return {ScriptStep::Kind::Nothing, {}, {}, echoed, {}};
    // The command text starts at the name, without any '@' or leading blanks.
    return {ScriptStep::Kind::Run, line, SplitCommandLine(line), echoed, {}};
}

} // namespace

std::vector<ScriptStep> ParseScript(const std::string& script)
{
    std::vector<ScriptStep> steps;
    std::size_t start = 0;
    // A trailing '\n' adds no empty last step, and an empty script gives no steps; blank lines in
    // between become Nothing steps.
    while (start < script.size()) {
        std::size_t end = script.find('\n', start);
        if (end == std::string::npos)
            end = script.size();
        steps.push_back(ParseLine(script.substr(start, end - start)));
        start = end + 1;
    }
    return steps;
}
