#include "screen_mirror.h"
#include "terminal_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

TEST(TerminalScreen, CarriageReturnsOverwriteAndEscapesAreDropped)
{
    TerminalScreen screen;
    screen.Feed("writing  10%\rwriting 100%\r\ndone\x1b[1;32m ok\x1b[0m\n\tx\b\by\n\x1b]0;a title\a\x1b(Bplain\x1b]2;t\x1b\\!");
    EXPECT_EQ(screen.Lines(), (Rows{"writing 100%", "done ok", "       yx", "plain!"}));
    screen.Clear();
    screen.Feed("fresh");
    EXPECT_EQ(screen.Text(), "fresh");
}

TEST(TerminalScreen, LongLinesGoOnInTheNextRow)
{
    TerminalScreen screen(4);
    screen.Feed("abcdefghij\r\n");
    EXPECT_EQ(screen.Lines(), (Rows{"abcd", "efgh", "ij", ""}));
    // A full row waits for the next character to wrap: a carriage return stays in it.
    screen.Feed("wxyz\rW\b\b\tT\n12345\b\bZ");
    EXPECT_EQ(screen.Lines(), (Rows{"abcd", "efgh", "ij", "WxyT", "1234", "Z"}));
}

// Where terminals differ, a character cut short shows where it was cut.
TEST(TerminalScreen, ACharacterCutShortShowsAsOneThatCouldNotBeRead)
{
    TerminalScreen screen;
    screen.Feed("a\xc3\r\nb\xe2\x82\x1b[Kc\n\xe0\x80\xaf|\xed\xa0\x80|\xf4\x90\x80\x80|\xc2\x85|");
    EXPECT_EQ(screen.Lines(), (Rows{"a\uFFFD", "b\uFFFDc", "\uFFFD|\uFFFD|\uFFFD||"}));
    // A character may come in pieces.
    screen.Feed("\xe2");
    screen.Feed("\x82");
    screen.Feed("\xac");
    EXPECT_EQ(screen.Row(2), "\uFFFD|\uFFFD|\uFFFD||\u20AC");
}

TEST(TerminalScreen, KeepsOnlyItsLastRows)
{
    TerminalScreen screen(80, 3);
    screen.Feed("1\n2\n3\n4\n5");
    EXPECT_EQ(screen.Lines(), (Rows{"3", "4", "5"}));
}

// Output in the shapes a command gives it, in pieces cut anywhere, with the scroll-back
// overflowing and the screen cleared: after each piece, a copy that follows only the
// updates holds the same rows as the screen.
TEST(TerminalScreen, UpdatesNameEveryRowThatChanged)
{
    std::string output;
    for (int percent = 0; percent <= 100; percent += 7)
        output += "Writing " + std::to_string(percent) + "%\r";
    output += "\nVerified\r\n" + std::string(100, 'x') + "\n\ttab\x1b[2Kend\n";
    output += "Prüfe ██ 50%\rPrüfe\x1b[K ok\r\x1b[1K\n";
    for (const std::size_t piece : {1, 3, 7, 64, 1000}) {
        SCOPED_TRACE(piece);
        TerminalScreen screen(16, 5);
        ScreenMirror mirror;
        for (int round = 0; round < 3; ++round) {
            for (std::size_t at = 0; at < output.size(); at += piece) {
                screen.Feed(output.substr(at, piece));
                ASSERT_TRUE(mirror.Follow(screen));
                ASSERT_EQ(mirror.Rows(), screen.Lines());
            }
            screen.Feed("short");
            if (round == 1)
                screen.Clear();
            ASSERT_TRUE(mirror.Follow(screen));
            ASSERT_EQ(mirror.Rows(), screen.Lines());
        }
    }
}

} // namespace
