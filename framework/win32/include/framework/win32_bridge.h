#pragma once
// For tests and tools that look at windows with the system's own means. The program
// never includes this.

#include "framework/window_types.h"

class CWnd;

HWND HwndOf(const CWnd& window);
