// The screen model against a terminal emulator library: the same output, fed to both,
// leaves the same text in every row (blanks at a row's end aside, which nobody sees).

#include "terminal_screen.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

// For an empty or all-blank row, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
// whole row is erased.
std::string WithoutTrailingBlanks(std::string row)
{
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

// A terminal of the console window's width, tall enough that nothing scrolls away, on which
// a line feed also returns the carriage, as the console's terminal driver makes it do.
class EmulatedTerminal {
public:
    // vterm_new takes rows, then columns, and the unique_ptr frees the terminal with vterm_free.
    explicit EmulatedTerminal(int columns) : m_columns(columns), m_terminal(vterm_new(kRows, columns), &vterm_free)
    {
        vterm_set_utf8(m_terminal.get(), 1);
        m_screen = vterm_obtain_screen(m_terminal.get());
        // The reset comes before the mode is set by the Feed that follows, so the reset does not
        // undo that mode.
        vterm_screen_reset(m_screen, 1);
        Feed("\x1b[20h");
    }

    void Feed(const std::string& bytes) { vterm_input_write(m_terminal.get(), bytes.data(), bytes.size()); }

    // The rows up to the cursor's.
    Rows Lines() const
    {
        // Rows below the cursor are still empty on this tall terminal, so reading stops at the
        // cursor's row.
        VTermPos cursor{};
        vterm_state_get_cursorpos(vterm_obtain_state(m_terminal.get()), &cursor);
        Rows rows;
        for (int row = 0; row <= cursor.row; ++row) {
            // 80 columns of characters up to four bytes each come to at most 320 bytes, which
            // fits. The end row and column are exclusive, and the call returns the number of bytes
            // written.
            char text[1024];
            VTermRect rect{};
            rect.start_row = row;
            rect.end_row = row + 1;
            rect.start_col = 0;
            rect.end_col = m_columns;
            const std::size_t size = vterm_screen_get_text(m_screen, text, sizeof text, rect);
            rows.push_back(WithoutTrailingBlanks(std::string(text, size)));
        }
        return rows;
    }

private:
    // 60 rows is far more than any stream here fills, so no row scrolls off the top.
    static constexpr int kRows = 60;
    int m_columns;
    std::unique_ptr<VTerm, decltype(&vterm_free)> m_terminal;
    VTermScreen* m_screen = nullptr; // owned by the terminal
};

std::string Repeat(const std::string& text, int times)
{
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

struct Stream {
    const char* what;
    std::string bytes;
};

void PrintTo(const Stream& stream, std::ostream* out) { *out << stream.what; }

class LikeATerminal : public ::testing::TestWithParam<Stream> {};

TEST_P(LikeATerminal, ShowsTheSameRows)
{
    // Both sides are 80 columns wide, and the model's rows are trimmed as the emulator's are, so
    // trailing blanks never make a difference.
    TerminalScreen screen(80);
    EmulatedTerminal terminal(80);
    screen.Feed(GetParam().bytes);
    terminal.Feed(GetParam().bytes);
    Rows model;
    for (const std::string& row : screen.Lines())
        model.push_back(WithoutTrailingBlanks(row));
    EXPECT_EQ(model, terminal.Lines());
}

// Longer than "Writing", so after a carriage return and an overwrite the rest of the line stays
// visible unless it is erased.
const std::string kLine = "Writing block 17 of 40 to the device";

// The erase cases cover parameters 0, 1 and 2, extra and unknown parameters, and erasing in a full
// row whose cursor waits to wrap. The other cases cover overwriting with \r, tabs, backspaces,
// multi-byte UTF-8, wrapping and invalid bytes.
INSTANTIATE_TEST_SUITE_P(
    Streams, LikeATerminal,
    ::testing::Values(
        Stream{"erase to the end", kLine + "\rWriting\x1b[K\n" + kLine + "\rWriting\x1b[0K!"},
        Stream{"erase to the end from the start", kLine + "\r\x1b[Kdone"},
        Stream{"erase to the end past the text", "short\tx\b\b\b\x1b[K"},
        Stream{"erase to the cursor", kLine + "\rWriting\x1b[1K\n" + kLine + "\r\x1b[1K\nab\x1b[1K"},
        Stream{"erase to the cursor in a tab's gap", "ab\tcd\r\tx\b\b\x1b[1K"},
        Stream{"erase the line", kLine + "\rWri\x1b[2Kting\n" + kLine + "\x1b[2K"},
        Stream{"erase with more parameters", kLine + "\rWriting\x1b[1;2K\n" + kLine + "\rWri\x1b[2;0K"},
        Stream{"erase an unknown part", kLine + "\rWriting\x1b[3K\x1b[?25l\x1b[12K"},
        Stream{"erase in a full row", Repeat("0123456789", 8) + "\x1b[K\n" + Repeat("0123456789", 8) + "\x1b[1K\n" +
                                          Repeat("0123456789", 8) + "\x1b[2K" + "x"},
        Stream{"progress lines", "Writing  10%\rWriting  55%\rWriting 100%\r\nVerifying\x1b[K  5%\r\x1b[KVerified\r\n"},
        Stream{"progress lines with an erase", "Writing 100% (42 KiB/s)\r\x1b[KWriting done\r\nnext"},
        Stream{"two-byte characters", "Schreibvorgang läuft: 50 % — Prüfsumme ÄÖÜ äöü ß\r\nnäxt"},
        Stream{"fifty é", Repeat("\xc3\xa9", 50) + "|"},
        Stream{"a hundred é wrap", Repeat("\xc3\xa9", 100) + "|"},
        Stream{"three- and four-byte characters", "✓ block ▕███▏ 100% €5 𝄞 " + Repeat("€", 70)},
        Stream{"characters overwrite characters", "ééééé\rab\nabcde\réè\n€€€\rx\tü"},
        Stream{"characters and erases", "Prüfe ████████ 100%\rPrüfe\x1b[K ok\nüüüü\r\tü\x1b[1K"},
        Stream{"wrapping at 80 columns", Repeat("x", 79) + "y" + "\r" + Repeat("z", 165) + "\nend"},
        Stream{"a full row waits to wrap", Repeat("-", 80) + "\r+\n" + Repeat("é", 80) + "\n" + Repeat("é", 80) + "ü"},
        Stream{"stray bytes", "a\xffz\x80y\xc3\xa9\xa9x"}));

} // namespace
