#include "screen_view.h"
#include "terminal_screen.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <string>

namespace {

// After every piece of output the view shows the screen's rows exactly, however the
// rows were dropped, changed or added since it last looked.
TEST(ScreenView, ShowsExactlyTheScreensRows)
{
    struct Case {
        const char* what;
        std::size_t columns, maxRows;
        std::vector<std::string> pieces; // "\f" clears the screen
    };
    const std::vector<Case> cases{
        {"an unchanged empty row stays when the row above it goes", 80, 2, {"a\n", "\nb"}},
        {"progress overwrites", 80, 100, {"Writing  10%\r", "Writing  50%\r", "Writing 100%\r\n", "done"}},
        {"a long line wraps and the oldest rows go", 8, 5, {std::string(50, 'x'), std::string(30, 'y') + "\n", "z"}},
        {"every row dropped at once", 80, 3, {"1\n2\n", "3\n4\n5\n6\n7"}},
        {"cleared", 80, 10, {"one\ntwo\n", "\f", "three", "\f", "", "four\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerminalScreen screen(c.columns, c.maxRows);
        QPlainTextEdit edit;
        ScreenView view(edit);
        for (const std::string& piece : c.pieces) {
            if (piece == "\f")
                screen.Clear();
            else
                screen.Feed(piece);
            view.Show(screen);
            ASSERT_EQ(edit.toPlainText().toStdString(), screen.Text());
            ASSERT_EQ(static_cast<std::size_t>(edit.document()->blockCount()), screen.RowCount());
        }
    }
}

} // namespace
