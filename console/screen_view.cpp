#include "screen_view.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QString RowsFrom(const TerminalScreen& screen, std::size_t first)
{
    QString rows;
    for (std::size_t row = first; row < screen.RowCount(); ++row) {
        if (row > first)
            rows += QLatin1Char('\n');
        const std::string& text = screen.Row(row);
        rows += QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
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
    // The document has one block for each row the screen had at the last update.
    if (update.droppedRows > 0) {
        if (static_cast<int>(update.droppedRows) >= document.blockCount())
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        else
            cursor.setPosition(document.findBlockByNumber(static_cast<int>(update.droppedRows)).position(),
                               QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    // An emptied document still has one, empty, block: it stands for no row.
    const bool empty = document.isEmpty() && update.droppedRows > 0;
    const int kept = static_cast<int>(update.keptRows);
    if (empty || kept < document.blockCount()) {
        cursor.setPosition(empty ? 0 : document.findBlockByNumber(kept).position());
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.insertText(RowsFrom(screen, update.keptRows));
    } else if (update.keptRows < screen.RowCount()) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QLatin1Char('\n') + RowsFrom(screen, update.keptRows));
    }
    cursor.endEditBlock();
    QScrollBar& scroll = *m_view.verticalScrollBar();
    scroll.setValue(scroll.maximum());
}
