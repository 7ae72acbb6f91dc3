#pragma once
// What a console window shows: rows of a fixed width that output from a terminal program
// writes into, as a terminal does: a line longer than a row goes on in the next row,
// carriage returns overwrite, line feeds move on, an erase in line (ESC [ K) blanks the
// row's end, start or all of it, other escape sequences are not shown. Output is UTF-8;
// each character takes one column, and a byte that is no part of one shows as U+FFFD.
// Only the last rows are kept (the scroll-back). Whoever shows the rows asks what changed
// since it last looked, so that it redraws only that.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

class TerminalScreen {
public:
    explicit TerminalScreen(std::size_t columns = 80, std::size_t maxRows = 10000);

    void Feed(std::string_view bytes);
    void Clear();

    std::size_t RowCount() const { return m_rows.size(); }
    // A row's text in UTF-8.
    const std::string& Row(std::size_t index) const { return m_rows[index]; }
    std::vector<std::string> Lines() const { return {m_rows.begin(), m_rows.end()}; }
    // Every row, joined by line feeds.
    std::string Text() const;

    // How to bring a copy of the rows, as they were at the last call, up to date: drop its
    // first droppedRows rows, keep the next ones up to row keptRows of the screen as it is
    // now, and replace the rest by the screen's rows from keptRows on.
    struct Update {
        std::size_t droppedRows;
        std::size_t keptRows;
    };
    Update TakeUpdate();

private:
    void Take(unsigned char byte);
    void TakeInEscape(unsigned char byte);
    void Put(char32_t character);
    void EraseInLine(std::size_t part);
    void NewLine();
    void StoreLine();
    void Touch(std::uint64_t row);

    std::size_t m_columns;
    std::size_t m_maxRows;
    std::deque<std::string> m_rows{std::string()};
    std::uint64_t m_firstRow = 0; // rows ever made, counted from the first; of m_rows[0]
    // Output only ever changes the last row: its characters, one a column, are kept here
    // and stored in m_rows as UTF-8 when a feed ends or a new row starts.
    std::u32string m_line;
    bool m_lineChanged = false;
    std::size_t m_column = 0; // m_columns: the row is full, the next character wraps
    enum class Escape { None, Start, Sequence, Text, TextEscape } m_escape = Escape::None;
    // Of a control sequence: its first parameter, whether a ';' ended it, and whether the
    // sequence has no private marker or intermediate byte.
    std::size_t m_parameter = 0;
    bool m_parameterEnded = false;
    bool m_plainSequence = true;
    // Of a UTF-8 sequence: what is decoded so far, the continuation bytes still to come,
    // and the least character that needs the sequence's length.
    char32_t m_character = 0;
    int m_pendingBytes = 0;
    char32_t m_leastCharacter = 0;

    // The rows as they were last taken, and the first one changed since.
    std::uint64_t m_shownFirst = 0;
    std::uint64_t m_shownEnd = 1;
    std::uint64_t m_changedFrom = 1;
};
