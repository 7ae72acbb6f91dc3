#pragma once
// A copy of a terminal screen's rows kept up to date only by its updates, as the window's
// view is: where it differs from the screen, an update said too little.

#include "terminal_screen.h"

#include <deque>
#include <string>
#include <vector>

class ScreenMirror {
public:
    // false when the update asks to keep rows the copy does not have.
    bool Follow(TerminalScreen& screen)
    {
        const TerminalScreen::Update update = screen.TakeUpdate();
        if (update.droppedRows > m_rows.size())
            return false;
        m_rows.erase(m_rows.begin(), m_rows.begin() + static_cast<std::ptrdiff_t>(update.droppedRows));
        if (update.keptRows > m_rows.size())
            return false;
        m_rows.resize(update.keptRows);
        for (std::size_t row = update.keptRows; row < screen.RowCount(); ++row)
            m_rows.push_back(screen.Row(row));
        return true;
    }
    std::vector<std::string> Rows() const { return {m_rows.begin(), m_rows.end()}; }

private:
    std::deque<std::string> m_rows{std::string()}; // a screen starts with one empty row
};
