// The window operations of CWnd on the system's own window.

#include "dialog_host.h"
#include "framework/cwnd.h"
#include "framework/win32_bridge.h"

#include <vector>

namespace {

// A missing native window gives a null handle, so the operations below then do nothing or return
// false.
HWND Hwnd(backend::NativeWindow* native) { return native ? native->hwnd : nullptr; }

} // namespace

HWND HwndOf(const CWnd& window) { return Hwnd(window.GetSafeHwnd()); }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A dialog host's window takes the dialog manager's default processing instead of
    // DefWindowProcA.
    if (m_hWnd && m_hWnd->host)
        return m_hWnd->host->DefaultProcessing(message, wParam, lParam);
    HWND hwnd = Hwnd(m_hWnd);
    return hwnd ? ::DefWindowProcA(hwnd, message, wParam, lParam) : 0;
}

bool CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND hwnd = Hwnd(m_hWnd);
    return hwnd && ::PostMessageA(hwnd, message, wParam, lParam) != FALSE;
}

void CWnd::SetWindowText(const char* text)
{
    if (HWND hwnd = Hwnd(m_hWnd))
        ::SetWindowTextA(hwnd, text);
}

CString CWnd::GetWindowText() const
{
    HWND hwnd = Hwnd(m_hWnd);
    if (!hwnd)
        return {};
    // The length plus one, because GetWindowTextA always writes a terminating NUL within the given
    // size.
    std::vector<char> text(static_cast<std::size_t>(::GetWindowTextLengthA(hwnd)) + 1);
    const int length = ::GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size()));
    // A failed copy returns 0, giving an empty string.
    return CString(text.data(), static_cast<std::size_t>(length > 0 ? length : 0));
}

bool CWnd::ShowWindow(int command)
{
    HWND hwnd = Hwnd(m_hWnd);
    return hwnd && ::ShowWindow(hwnd, command) != FALSE;
}

bool CWnd::IsWindowVisible() const
{
    HWND hwnd = Hwnd(m_hWnd);
    return hwnd && ::IsWindowVisible(hwnd) != FALSE;
}

bool CWnd::EnableWindow(bool enable)
{
    HWND hwnd = Hwnd(m_hWnd);
    return hwnd && ::EnableWindow(hwnd, enable ? TRUE : FALSE) != FALSE;
}

bool CWnd::IsWindowEnabled() const
{
    HWND hwnd = Hwnd(m_hWnd);
    return hwnd && ::IsWindowEnabled(hwnd) != FALSE;
}

void CWnd::GetWindowRect(CRect* rect) const
{
    HWND hwnd = Hwnd(m_hWnd);
    RECT frame {};
    // The rectangle is left unchanged when there is no window or no target, or when the query
    // fails.
    if (!hwnd || !rect || !::GetWindowRect(hwnd, &frame))
        return;
    *rect = {frame.left, frame.top, frame.right, frame.bottom};
}

void CWnd::MoveWindow(int x, int y, int width, int height, bool repaint)
{
    if (HWND hwnd = Hwnd(m_hWnd))
        ::MoveWindow(hwnd, x, y, width, height, repaint ? TRUE : FALSE);
}

void CWnd::SetIcon(HICON icon, bool bigIcon)
{
    if (HWND hwnd = Hwnd(m_hWnd))
        ::SendMessageA(hwnd, WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

void CWnd::SetToolTip(const char* text)
{
    HWND control = Hwnd(m_hWnd);
    // The tool tip belongs to the dialog host of the control's parent; a control whose parent is
    // no host dialog gets none.
    if (backend::DialogHost* dialog = control ? backend::DialogHost::Of(::GetParent(control)) : nullptr)
        dialog->SetToolTip(control, text);
}

// Controls are reached only through a dialog host; a window without one returns null.
CWnd* CWnd::GetDlgItem(int id) const { return m_hWnd && m_hWnd->host ? m_hWnd->host->Control(id) : nullptr; }

CMenu* CWnd::GetSystemMenu(bool revert) const
{
    // Likewise, only a dialog host has a system menu wrapper.
    return m_hWnd && m_hWnd->host ? m_hWnd->host->SystemMenu(revert) : nullptr;
}

void CWnd::SetDlgItemText(int id, const char* text)
{
    if (HWND hwnd = Hwnd(m_hWnd))
        ::SetDlgItemTextA(hwnd, id, text);
}

void CWnd::CheckRadioButton(int firstId, int lastId, int checkId)
{
    if (HWND hwnd = Hwnd(m_hWnd))
        ::CheckRadioButton(hwnd, firstId, lastId, checkId);
}

int CWnd::GetCheckedRadioButton(int firstId, int lastId) const
{
    HWND hwnd = Hwnd(m_hWnd);
    // Scans firstId to lastId inclusive and returns the first checked id, or 0 if none is checked
    // or there is no window; e.g. 1001 to 1003 with 1002 checked gives 1002.
    for (int id = firstId; hwnd && id <= lastId; ++id)
        if (::IsDlgButtonChecked(hwnd, id) == BST_CHECKED)
            return id;
    return 0;
}
