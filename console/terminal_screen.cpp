#include "terminal_screen.h"

#include <algorithm>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& text, char32_t character)
{
    if (character < 0x80) {
        text.push_back(static_cast<char>(character));
    } else if (character < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (character >> 6)));
        text.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    } else if (character < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (character >> 12)));
        text.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (character >> 18)));
        text.push_back(static_cast<char>(0x80 | ((character >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    }
}

} // namespace

TerminalScreen::TerminalScreen(std::size_t columns, std::size_t maxRows)
    : m_columns(std::max<std::size_t>(columns, 1)), m_maxRows(std::max<std::size_t>(maxRows, 1))
{
}

void TerminalScreen::Feed(std::string_view bytes)
{
    for (const char ch : bytes)
        Take(static_cast<unsigned char>(ch));
    StoreLine();
}

void TerminalScreen::Take(unsigned char byte)
{
    if (m_escape != Escape::None) {
        TakeInEscape(byte);
        return;
    }
    if (m_pendingBytes > 0) {
        if ((byte & 0xC0) == 0x80) {
            m_character = (m_character << 6) | (byte & 0x3F);
            if (--m_pendingBytes == 0) {
                const bool valid = m_character >= m_leastCharacter && m_character <= 0x10FFFF &&
                                   (m_character < 0xD800 || m_character > 0xDFFF);
                // C1 controls written as characters are not shown, as C0 ones.
                if (!valid)
                    Put(kReplacement);
                else if (m_character >= 0xA0)
                    Put(m_character);
            }
            return;
        }
        // The character was cut short: it shows as one that could not be read.
        m_pendingBytes = 0;
        Put(kReplacement);
    }
    if (byte >= 0x80) {
        if (byte >= 0xC2 && byte <= 0xDF) {
            m_character = byte & 0x1F;
            m_pendingBytes = 1;
            m_leastCharacter = 0x80;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            m_character = byte & 0x0F;
            m_pendingBytes = 2;
            m_leastCharacter = 0x800;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            m_character = byte & 0x07;
            m_pendingBytes = 3;
            m_leastCharacter = 0x10000;
        } else {
            Put(kReplacement); // a continuation byte alone, or one that never starts a character
        }
        return;
    }
    switch (byte) {
    case 0x1B: m_escape = Escape::Start; break;
    case '\r': m_column = 0; break;
    case '\n': NewLine(); break;
    case '\b':
        // From a full row, back from its last column.
        m_column = std::min(m_column, m_columns - 1);
        if (m_column > 0)
            --m_column;
        break;
    case '\t':
        // To the next tab stop, never past the last column; the text under it stays.
        if (m_column < m_columns)
            m_column = std::min((m_column / 8 + 1) * 8, m_columns - 1);
        break;
    default:
        if (byte >= 0x20 && byte != 0x7F)
            Put(byte);
    }
}

void TerminalScreen::TakeInEscape(unsigned char byte)
{
    switch (m_escape) {
    case Escape::Start:
        // ESC [ opens a control sequence, ESC ] a text one (a title, say); other escapes
        // are ESC, intermediate bytes 0x20..0x2F, then one final byte.
        if (byte == '[') {
            m_escape = Escape::Sequence;
            m_parameter = 0;
            m_parameterEnded = false;
            m_plainSequence = true;
        } else if (byte == ']') {
            m_escape = Escape::Text;
        } else if (byte < 0x20 || byte > 0x2F) {
            m_escape = Escape::None;
        }
        return;
    case Escape::Sequence:
        // Ends with its first byte in 0x40..0x7E; of the sequences, only the erase in line
        // changes what shows: colours and cursor moves are not shown.
        if (byte >= 0x40 && byte <= 0x7E) {
            m_escape = Escape::None;
            if (byte == 'K' && m_plainSequence)
                EraseInLine(m_parameter);
        } else if (byte >= '0' && byte <= '9') {
            if (!m_parameterEnded)
                m_parameter = std::min<std::size_t>(m_parameter * 10 + (byte - '0'), 10000);
        } else if (byte == ';') {
            m_parameterEnded = true;
        } else {
            m_plainSequence = false;
        }
        return;
    case Escape::Text:
        if (byte == '\a')
            m_escape = Escape::None;
        else if (byte == 0x1B)
            m_escape = Escape::TextEscape;
        return;
    case Escape::TextEscape: // ESC \ ends it
        m_escape = byte == '\\' ? Escape::None : Escape::Text;
        return;
    case Escape::None: return;
    }
}

void TerminalScreen::Put(char32_t character)
{
    if (m_column >= m_columns)
        NewLine();
    if (m_column < m_line.size())
        m_line[m_column] = character;
    else
        m_line.append(m_column - m_line.size(), U' ').push_back(character);
    ++m_column;
    m_lineChanged = true;
    Touch(m_firstRow + m_rows.size() - 1);
}

void TerminalScreen::EraseInLine(std::size_t part)
{
    // In a full row the cursor stays on its last column; blanks at a row's end are no text.
    const std::size_t cursor = std::min(m_column, m_columns - 1);
    switch (part) {
    case 0: // from the cursor to the end
        m_line.resize(std::min(m_line.size(), cursor));
        break;
    case 1: // from the start to the cursor, both included
        if (cursor + 1 >= m_line.size())
            m_line.clear();
        else
            std::fill_n(m_line.begin(), cursor + 1, U' ');
        break;
    case 2: m_line.clear(); break;
    default: return;
    }
    m_lineChanged = true;
    Touch(m_firstRow + m_rows.size() - 1);
}

void TerminalScreen::StoreLine()
{
    if (!m_lineChanged)
        return;
    std::string& row = m_rows.back();
    row.clear();
    for (const char32_t character : m_line)
        AppendUtf8(row, character);
    m_lineChanged = false;
}

void TerminalScreen::NewLine()
{
    StoreLine();
    m_rows.emplace_back();
    m_line.clear();
    m_column = 0;
    Touch(m_firstRow + m_rows.size() - 1);
    if (m_rows.size() > m_maxRows) {
        m_rows.pop_front();
        ++m_firstRow;
    }
}

void TerminalScreen::Clear()
{
    m_firstRow += m_rows.size();
    m_rows.assign(1, std::string());
    m_line.clear();
    m_lineChanged = false;
    m_column = 0;
    Touch(m_firstRow);
}

void TerminalScreen::Touch(std::uint64_t row) { m_changedFrom = std::min(m_changedFrom, row); }

TerminalScreen::Update TerminalScreen::TakeUpdate()
{
    // Rows are only ever changed at the end or dropped at the start, so m_changedFrom is at
    // most m_shownEnd: whatever of the copy is neither dropped nor changed is kept.
    const Update update{static_cast<std::size_t>(std::min(m_firstRow, m_shownEnd) - m_shownFirst),
                        static_cast<std::size_t>(m_changedFrom > m_firstRow ? m_changedFrom - m_firstRow : 0)};
    m_shownFirst = m_firstRow;
    m_shownEnd = m_firstRow + m_rows.size();
    m_changedFrom = m_shownEnd;
    return update;
}

std::string TerminalScreen::Text() const
{
    std::string text;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += m_rows[i];
    }
    return text;
}
