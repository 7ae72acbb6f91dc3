#pragma once
// Messages, styles, command ids, message-box codes, HICON and GetSystemMetrics: on Windows
// the system's own, from its header, so that the framework's names and the system's agree
// in every file that sees both. <windows.h> also renames the ANSI/wide pairs (SendMessage,
// MessageBox, SetWindowText, ...) as macros; every file that sees a framework window
// header sees them, so the framework's members of those names get the same names
// everywhere.

#include <windows.h>
