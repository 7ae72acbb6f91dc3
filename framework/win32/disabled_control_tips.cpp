/*
 * Lets a dialog's tool tips show for its disabled controls, which get no mouse messages. The
 * dialog relays its own mouse messages with the point remapped to the disabled control under it,
 * and the subclassed tool tip window answers TTM_WINDOWFROMPOINT with that control. The original
 * procedure is kept in a window property and restored on WM_NCDESTROY.
 */
#include "disabled_control_tips.h"

#include <commctrl.h>

namespace backend {

namespace {

const char kDefaultProcProperty[] = "VDFlash.ToolTipProc";

bool HasTool(HWND tips, HWND dialog, HWND control)
{
    TOOLINFOA tool {};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    return ::SendMessageA(tips, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&tool)) != FALSE;
}

// The disabled, visible control of dialog at screen point that has a tool in tips.
HWND DisabledToolAt(HWND dialog, HWND tips, POINT screen)
{
    // Only the dialog's direct children are searched, in z order; the first that is disabled,
    // visible, contains the point and has a tool wins.
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT area {};
        if (::IsWindowEnabled(child) || !::IsWindowVisible(child) || !::GetWindowRect(child, &area) ||
            !::PtInRect(&area, screen))
            continue;
        if (HasTool(tips, dialog, child))
            return child;
    }
    return nullptr;
}

LRESULT CALLBACK ToolTipProc(HWND tips, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto defaultProc = reinterpret_cast<WNDPROC>(::GetPropA(tips, kDefaultProcProperty));
    // The point behind lParam is taken as a screen point; a disabled control with a tool there is
    // answered instead of the default hit test.
    if (message == TTM_WINDOWFROMPOINT && lParam != 0)
        if (HWND control = DisabledToolAt(::GetWindow(tips, GW_OWNER), tips, *reinterpret_cast<const POINT*>(lParam)))
            return reinterpret_cast<LRESULT>(control);
    if (message == WM_NCDESTROY) {
        ::RemovePropA(tips, kDefaultProcProperty);
        ::SetWindowLongPtrW(tips, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(defaultProc));
    }
    // Every message, WM_NCDESTROY included, still goes on to the original procedure.
    return ::CallWindowProcW(defaultProc, tips, message, wParam, lParam);
}

} // namespace

void FindToolsOfDisabledControls(HWND tips)
{
    // The property is set before the subclass, because ToolTipProc reads it on every message.
    const LONG_PTR defaultProc = ::GetWindowLongPtrW(tips, GWLP_WNDPROC);
    ::SetPropA(tips, kDefaultProcProperty, reinterpret_cast<HANDLE>(defaultProc));
    ::SetWindowLongPtrW(tips, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ToolTipProc));
}

void RelayDialogMouseMessage(HWND dialog, HWND tips, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Client coordinates are signed 16-bit values, so points left of or above the dialog stay
    // negative.
    POINT at {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ::ClientToScreen(dialog, &at);
    MSG relayed {};
    relayed.hwnd = dialog;
    relayed.message = message;
    relayed.wParam = wParam;
    relayed.lParam = lParam;
    relayed.time = static_cast<DWORD>(::GetMessageTime());
    relayed.pt = at;
    // Over a disabled control with a tip, the message is readdressed to that control with
    // coordinates in its own client area, so the tool tip treats it as the control's.
    if (HWND control = DisabledToolAt(dialog, tips, at)) {
        POINT inControl = at;
        ::ScreenToClient(control, &inControl);
        relayed.hwnd = control;
        relayed.lParam = MAKELPARAM(inControl.x, inControl.y);
    }
    ::SendMessageA(tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

} // namespace backend
