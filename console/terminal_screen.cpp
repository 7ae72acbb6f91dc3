#include "terminal_screen.h"

#include <algorithm>

TerminalScreen::TerminalScreen(std::size_t columns, std::size_t maxRows)
    : m_columns(std::max<std::size_t>(columns, 1)), m_maxRows(std::max<std::size_t>(maxRows, 1))
{
}

void TerminalScreen::Feed(std::string_view bytes)
{
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        switch (m_escape) {
        case Escape::Start:
            // ESC [ opens a control sequence, ESC ] a text one (a title, say); other escapes
            // are ESC, intermediate bytes 0x20..0x2F, then one final byte.
            if (ch == '[')
                m_escape = Escape::Sequence;
            else if (ch == ']')
                m_escape = Escape::Text;
            else if (byte < 0x20 || byte > 0x2F)
                m_escape = Escape::None;
            continue;
        case Escape::Sequence:
            // Ends with its first byte in 0x40..0x7E; colours and cursor moves are not shown.
            if (byte >= 0x40 && byte <= 0x7E)
                m_escape = Escape::None;
            continue;
        case Escape::Text:
            if (ch == '\a')
                m_escape = Escape::None;
            else if (ch == '\x1b')
                m_escape = Escape::TextEscape;
            continue;
        case Escape::TextEscape: // ESC \ ends it
            m_escape = ch == '\\' ? Escape::None : Escape::Text;
            continue;
        case Escape::None: break;
        }
        switch (ch) {
        case '\x1b': m_escape = Escape::Start; break;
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
                Put(ch);
        }
    }
}

void TerminalScreen::Put(char ch)
{
    if (m_column >= m_columns)
        NewLine();
    std::string& row = m_rows.back();
    if (m_column < row.size())
        row[m_column] = ch;
    else
        row.append(m_column - row.size(), ' ').push_back(ch);
    ++m_column;
    Touch(m_firstRow + m_rows.size() - 1);
}

void TerminalScreen::NewLine()
{
    m_rows.emplace_back();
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
