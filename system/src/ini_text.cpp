/*
 * Reads and edits INI text held in a string. Lines drops a leading UTF-8 byte-order mark and
 * splits the text, and the helpers sort each line into a section header, a comment or a key line,
 * matching section and key names without regard to case. FindValue and Entries scan the lines
 * section by section. WithValue replaces one entry in place or adds it, keeps the mark, and ends
 * every line with a newline. ParseInt32 reads a whole trimmed decimal number in int range.
 */
#include "system/ini_text.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <vector>

namespace sys::ini {


namespace {

// Strips spaces, tabs and carriage returns from both ends, so CRLF lines compare like LF ones; a
// blank line becomes empty.
std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Compares byte by byte after std::tolower, so "Ports" matches "PORTS".
bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Editors that save UTF-8 may put a byte-order mark first; it belongs to no line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool StartsWithByteOrderMark(const std::string& text) { return text.rfind(kByteOrderMark, 0) == 0; }

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    // getline splits on \n only: a last line without a newline is kept, and a trailing newline
    // adds no empty line.
    std::istringstream stream(StartsWithByteOrderMark(text) ? text.substr(kByteOrderMark.size()) : text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// "[name]" gives name; any other line is not a section header.
bool SectionHeader(const std::string& line, std::string& name)
{
    const std::string trimmed = Trimmed(line);
    if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']')
        return false;
    // The name is trimmed too, so "[ Ports ]" names Ports, and "[]" gives an empty name.
    name = Trimmed(trimmed.substr(1, trimmed.size() - 2));
    return true;
}

// A line whose first mark is ";" or "#" is a comment, as every INI reader takes it: an
// entry made one that way is gone, not renamed.
bool CommentLine(const std::string& line)
{
    const std::string trimmed = Trimmed(line);
    return !trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '#');
}

bool KeyLine(const std::string& line, std::string& key, std::string& value)
{
    if (CommentLine(line))
        return false;
    // Splits at the first '=', so a value may itself hold '='; a line with nothing before the '='
    // is no entry.
    const auto equals = line.find('=');
    if (equals == std::string::npos)
        return false;
    key = Trimmed(line.substr(0, equals));
    value = Trimmed(line.substr(equals + 1));
    return !key.empty();
}

} // namespace

// Example: " 42 " gives 42, while "42x" and "3000000000" are refused; value changes only when true
// is returned.
bool ParseInt32(const std::string& text, int& value)
{
    const std::string trimmed = Trimmed(text);
    if (trimmed.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(trimmed.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// The first matching key in any section of that name wins. KeyLine writes value even for keys that
// do not match, so value means something only when true is returned.
bool FindValue(const std::string& text, const std::string& section, const std::string& entry, std::string& value)
{
    bool inSection = false;
    for (const std::string& line : Lines(text)) {
        std::string name, key;
        // Another section's header ends a matching section, and a later header of the same name
        // starts matching again.
        if (SectionHeader(line, name))
            inSection = SameName(name, section);
        else if (inSection && KeyLine(line, key, value) && SameName(key, entry))
            return true;
    }
    return false;
}

// Gives the entries in file order, repeated keys included, from every section of that name.
std::vector<std::pair<std::string, std::string>> Entries(const std::string& text, const std::string& section)
{
    std::vector<std::pair<std::string, std::string>> entries;
    bool inSection = false;
    for (const std::string& line : Lines(text)) {
        std::string name, key, value;
        if (SectionHeader(line, name))
            inSection = SameName(name, section);
        else if (inSection && KeyLine(line, key, value))
            entries.emplace_back(key, value);
    }
    return entries;
}

std::string WithValue(const std::string& text, const std::string& section, const std::string& entry,
                      const std::string& value)
{
    std::vector<std::string> lines = Lines(text);
    const std::string newLine = entry + "=" + value;
    bool inSection = false;
    // sectionEnd is the line before which a new entry goes: the header that follows the last
    // section of that name, or the end of the text; npos means the entry was replaced in place.
    std::size_t sectionEnd = lines.size();
    bool sectionFound = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string name, key, oldValue;
        if (SectionHeader(lines[i], name)) {
            if (inSection)
                sectionEnd = i;
            inSection = SameName(name, section);
            if (inSection) {
                sectionFound = true;
                sectionEnd = lines.size();
            }
        } else if (inSection && KeyLine(lines[i], key, oldValue) && SameName(key, entry)) {
            // Only the first matching entry is replaced; later duplicates stay.
            lines[i] = newLine;
            inSection = false;
            sectionFound = true;
            sectionEnd = std::string::npos; // replaced in place
            break;
        }
    }
    if (!sectionFound) {
        // A blank line separates the new section from the text before it, unless the last line is
        // already blank.
        if (!lines.empty() && !Trimmed(lines.back()).empty())
            lines.emplace_back();
        lines.push_back("[" + section + "]");
        lines.push_back(newLine);
    } else if (sectionEnd != std::string::npos) {
        // after the section's last non-blank line
        std::size_t at = sectionEnd;
        // Example: a header, an entry, a blank line and then the next header give sectionEnd at
        // that next header; the blank line is stepped over, so the new entry goes right after the
        // old one and the blank line still comes before the next section.
        while (at > 0 && Trimmed(lines[at - 1]).empty())
            --at;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), newLine);
    }
    // A mark that was there stays, for the editor that put it there.
    std::string result = StartsWithByteOrderMark(text) ? std::string(kByteOrderMark) : std::string();
    for (const std::string& line : lines)
        result += line + "\n";
    return result;
}

} // namespace sys::ini
