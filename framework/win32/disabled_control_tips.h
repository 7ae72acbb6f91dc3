#pragma once
// Tool tips of disabled controls. The system sends a disabled control no mouse messages and
// WindowFromPoint passes over it, so a tool tip window never learns that the mouse rests on
// one. The dialog therefore hands the tool tip window its mouse messages over such a control
// as the control's own, and the tool tip window, when it looks what lies under the cursor,
// is told that control.

#include "framework/window_types.h"

namespace backend {

// Makes tips, a tool tip window owned by dialog, find the tools of disabled controls.
void FindToolsOfDisabledControls(HWND tips);
// Passes a mouse message of dialog on to tips: over a disabled control that has a tool,
// as that control's message.
void RelayDialogMouseMessage(HWND dialog, HWND tips, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace backend
