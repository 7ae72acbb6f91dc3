#pragma once
// Shows a terminal screen in a text view, redrawing only the rows that changed since it
// last looked, so that output costs the same for every byte however long its lines are.

#include "terminal_screen.h"

class QPlainTextEdit;

class ScreenView {
public:
    explicit ScreenView(QPlainTextEdit& view) : m_view(view) {}

    // Brings the view up to date with the screen and scrolls to its end; a selection in
    // the rows that did not change stays.
    void Show(TerminalScreen& screen);

private:
    QPlainTextEdit& m_view;
};
