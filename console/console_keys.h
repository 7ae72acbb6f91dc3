#pragma once
// What a key pressed in the console window means.

class QKeyEvent;
class QByteArray;

// Copy the selection: Ctrl+Shift+C, Ctrl+Insert, or Ctrl+C while text is selected.
bool IsCopyKey(const QKeyEvent& event, bool hasSelection);
// Ctrl+C with nothing selected.
bool IsInterruptKey(const QKeyEvent& event);
// A key that types a character, or Enter, Space or Esc; a modifier alone or a shortcut
// does not.
bool AnswersPause(const QKeyEvent& event);
// The bytes a running command reads for the key; none for shortcuts and control keys,
// which could stop or suspend it.
QByteArray InputBytes(const QKeyEvent& event);
