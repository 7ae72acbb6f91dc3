/*
 * Sorts key presses for the console window into copying, interrupting, answering a pause and input
 * bytes for a running command. A press with Ctrl, Alt or Meta counts as a shortcut, while Shift
 * and the keypad flag do not.
 */
#include "console_keys.h"

#include <QByteArray>
#include <QKeyEvent>

#include <initializer_list>

namespace {

bool IsShortcut(const QKeyEvent& event) { return (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0; }

bool TypesText(const QKeyEvent& event)
{
    const QString text = event.text();
    if (IsShortcut(event) || text.isEmpty())
        return false;
    // Tab, Escape and any other control character make the text count as not typed.
    for (const QChar ch : text)
        if (!ch.isPrint())
            return false;
    return true;
}

bool IsOneOf(const QKeyEvent& event, std::initializer_list<int> keys)
{
    for (const int key : keys)
        if (event.key() == key)
            return true;
    return false;
}

} // namespace

bool IsCopyKey(const QKeyEvent& event, bool hasSelection)
{
    // Masking out the keypad flag lets keypad keys, such as Insert, match as well.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (event.key() == Qt::Key_C && modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return true;
    if (event.key() == Qt::Key_Insert && modifiers == Qt::ControlModifier)
        return true;
    // Plain Ctrl+C copies only while there is a selection; without one it is left to
    // IsInterruptKey.
    return hasSelection && event.key() == Qt::Key_C && modifiers == Qt::ControlModifier;
}

bool IsInterruptKey(const QKeyEvent& event)
{
    return event.key() == Qt::Key_C && (event.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

bool AnswersPause(const QKeyEvent& event)
{
    if (IsOneOf(event, {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Escape}))
        return !IsShortcut(event);
    return TypesText(event);
}

QByteArray InputBytes(const QKeyEvent& event)
{
    if (IsShortcut(event))
        return {};
    if (IsOneOf(event, {Qt::Key_Return, Qt::Key_Enter}))
        return QByteArrayLiteral("\r");
    if (event.key() == Qt::Key_Backspace)
        return QByteArrayLiteral("\x7f"); // the terminal's erase character
    // Tab and Escape pass on their own control characters, while keys such as the arrows yield no
    // bytes at all.
    if (IsOneOf(event, {Qt::Key_Tab, Qt::Key_Escape}) || TypesText(event))
        return event.text().toLocal8Bit();
    return {};
}
