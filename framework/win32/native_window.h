#pragma once
// What a CWnd stands for in the Win32 backend: one window, and for a dialog the host that
// built it from its template.

#include "framework/window_types.h"

namespace backend {

class DialogHost;

struct NativeWindow {
    HWND hwnd = nullptr;
    DialogHost* host = nullptr; // the dialog's own host; null for a control
};

} // namespace backend
