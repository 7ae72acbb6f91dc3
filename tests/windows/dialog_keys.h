#pragma once
// Drives a dialog window of this thread as the keyboard would: each key goes through the
// system's dialog manager (IsDialogMessage), exactly as the modal loop hands it over.

#include "framework/window_types.h"

#include <string>

// Delivers what is queued for this thread, until nothing is.
inline void Pump(HWND dialog)
{
    MSG message {};
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        if (!dialog || !::IsDialogMessageA(dialog, &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
}

// A key pressed and released on the control that has the focus.
inline void PressKey(HWND dialog, WPARAM key)
{
    HWND target = ::GetFocus() ? ::GetFocus() : dialog;
    for (UINT message : {WM_KEYDOWN, WM_KEYUP}) {
        MSG event {};
        event.hwnd = target;
        event.message = message;
        event.wParam = key;
        event.lParam = message == WM_KEYDOWN ? 1 : static_cast<LPARAM>(0xC0000001);
        if (!::IsDialogMessageA(dialog, &event)) {
            ::TranslateMessage(&event);
            ::DispatchMessageA(&event);
        }
        Pump(dialog);
    }
}

inline int FocusedId() { return ::GetFocus() ? ::GetDlgCtrlID(::GetFocus()) : 0; }

inline std::string TextOf(HWND window)
{
    char text[512] = {};
    ::GetWindowTextA(window, text, sizeof text);
    return text;
}

inline std::string ClassOf(HWND window)
{
    char name[64] = {};
    ::GetClassNameA(window, name, sizeof name);
    return name;
}
