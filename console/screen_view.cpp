/*
 * Brings the text view up to date from the update that the terminal screen hands over. Rows
 * dropped from the top are removed, changed rows after the kept ones are replaced, and new rows
 * are appended, all in one edit block. The view then scrolls to its end.
 */
#include "screen_view.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

QString RowsFrom(const TerminalScreen& screen, std::size_t first)
{
    QString rows;
    for (std::size_t row = first; row < screen.RowCount(); ++row) {
        // Rows are joined by newlines with none after the last, so each row becomes one document
        // block.
        if (row > first)
            rows += QLatin1Char('\n');
        const std::string& text = screen.Row(row);
        rows += QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    return rows;
}

} // namespace

void ScreenView::Show(TerminalScreen& screen)
{
    const TerminalScreen::Update update = screen.TakeUpdate();
    QTextDocument& document = *m_view.document();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // The document has one block for each row the screen had at the last update; an
    // emptied document keeps one empty block that stands for no row.
    const int shown = document.blockCount();
    const int dropped = std::min(static_cast<int>(update.droppedRows), shown);
    // Dropping every shown block selects to the end, since there is no block past the last one to
    // set the position to.
    if (dropped == shown)
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    else if (dropped > 0)
        cursor.setPosition(document.findBlockByNumber(dropped).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    const int remaining = shown - dropped;
    const int kept = static_cast<int>(update.keptRows);
    // Block numbers now count from after the drop. Example: with 5 rows remaining and 3 kept,
    // blocks 3 and 4 are replaced by the screen's rows from 3 onward.
    if (kept < remaining) {
        cursor.setPosition(document.findBlockByNumber(kept).position());
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.insertText(RowsFrom(screen, update.keptRows));
    } else if (remaining == 0) {
        cursor.insertText(RowsFrom(screen, 0));
    } else if (update.keptRows < screen.RowCount()) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QLatin1Char('\n') + RowsFrom(screen, update.keptRows));
    }
    cursor.endEditBlock();
    QScrollBar& scroll = *m_view.verticalScrollBar();
    scroll.setValue(scroll.maximum());
}
