/*
 * Runs a CDialog on the system's dialog manager from a template built in memory. The host passes
 * itself as the creation parameter; DialogProc picks it up on WM_INITDIALOG, stores it as a window
 * property and subclasses the window, so that WindowProc then sends each message to the CDialog's
 * message map, and messages the map leaves come back through DefaultProcessing to the dialog
 * manager's procedure. WM_NCDESTROY undoes the subclass and clears the per-window state. Control
 * wrappers, the system menu wrapper and the tool tip window are made on first use.
 */
#include "dialog_host.h"

#include "dialog_template.h"
#include "disabled_control_tips.h"
#include "framework/dispatch.h"
#include "iconic_painting.h"
#include "tool_tip_class.h"

#include <commctrl.h>

namespace backend {

namespace {

// Name of the window property that holds the host; Of and WindowProc find the host through it.
const char kHostProperty[] = "VDFlash.DialogHost";

// What the mouse does over the dialog's own area, which a tool tip window wants to see.
bool IsClientMouseMessage(UINT message)
{
    // WM_LBUTTONDOWN through WM_MBUTTONDBLCLK is one contiguous range holding the left, right and
    // middle button messages.
    return message == WM_MOUSEMOVE || (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK);
}

DialogHost* HostOf(HWND hwnd) { return static_cast<DialogHost*>(::GetPropA(hwnd, kHostProperty)); }

TOOLINFOA ToolFor(HWND dialog, HWND control)
{
    TOOLINFOA tool {};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    // The tool is keyed by the dialog and the control's handle; TTF_SUBCLASS lets the tool tip
    // watch the control's own mouse messages.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    return tool;
}

class SystemMenu final : public CMenu {
public:
    explicit SystemMenu(HMENU menu) : m_menu(menu) {}
    bool AppendMenu(UINT flags, UINT_PTR id, const char* text) override
    {
        return ::AppendMenuA(m_menu, flags, id, text) != FALSE;
    }

private:
    HMENU m_menu; // the window's own; it goes with the window
};

} // namespace

DialogHost::DialogHost(CDialog& dialog, const DialogTemplate& dialogTemplate)
    : m_dialog(dialog), m_template(BuildDialogTemplate(dialogTemplate))
{
    // The native window points back to its host, so CWnd::DefWindowProc, GetDlgItem and
    // GetSystemMenu reach the dialog manager through it.
    m_native.host = this;
}

DialogHost::~DialogHost()
{
    // The dialog manager destroys a modal dialog's window itself, so only a modeless one is
    // destroyed here.
    if (m_native.hwnd && !m_modal)
        ::DestroyWindow(m_native.hwnd);
}

bool DialogHost::CreateModeless(HWND owner)
{
    const auto* dialogTemplate = reinterpret_cast<LPCDLGTEMPLATEA>(m_template.data());
    // The host goes in as the creation parameter that DialogProc receives with WM_INITDIALOG,
    // where Attach records the handle.
    return ::CreateDialogIndirectParamA(::GetModuleHandleA(nullptr), dialogTemplate, owner, DialogProc,
                                        reinterpret_cast<LPARAM>(this)) != nullptr;
}

INT_PTR DialogHost::RunModal(HWND owner)
{
    // Set before the call so that the destructor leaves the dialog manager's window alone.
    m_modal = true;
    const auto* dialogTemplate = reinterpret_cast<LPCDLGTEMPLATEA>(m_template.data());
    // Blocks in the dialog manager's own message loop until End calls EndDialog.
    const INT_PTR result = ::DialogBoxIndirectParamA(::GetModuleHandleA(nullptr), dialogTemplate, owner, DialogProc,
                                                     reinterpret_cast<LPARAM>(this));
    m_native.hwnd = nullptr; // the dialog manager has destroyed the window
    return result;
}

void DialogHost::End(int result)
{
    // After the window is gone this does nothing.
    if (m_native.hwnd)
        ::EndDialog(m_native.hwnd, result);
}

CWnd* DialogHost::Control(int id)
{
    HWND control = m_native.hwnd ? ::GetDlgItem(m_native.hwnd, id) : nullptr;
    if (!control)
        return nullptr;
    // Wrappers are cached by control handle, so repeated calls for one id return the same CWnd;
    // WM_NCDESTROY clears the cache.
    auto& slot = m_controls[control];
    if (!slot) {
        slot = std::make_unique<ControlSlot>();
        slot->native.hwnd = control;
        // The wrapper refers to the slot's native window, which lives as long as the slot.
        slot->wrapper = std::make_unique<CWnd>(&slot->native);
    }
    return slot->wrapper.get();
}

CMenu* DialogHost::SystemMenu(bool revert)
{
    if (revert) {
        // GetSystemMenu with TRUE restores the system's own menu, so the wrapper of the old menu
        // is dropped first.
        m_systemMenu.reset();
        if (m_native.hwnd)
            ::GetSystemMenu(m_native.hwnd, TRUE);
        return nullptr;
    }
    // The wrapper is made once and reused until reverted or until the window is destroyed.
    if (!m_systemMenu && m_native.hwnd)
        if (HMENU menu = ::GetSystemMenu(m_native.hwnd, FALSE))
            m_systemMenu = std::make_unique<backend::SystemMenu>(menu);
    return m_systemMenu.get();
}

DialogHost* DialogHost::Of(HWND dialog) { return dialog ? HostOf(dialog) : nullptr; }

void DialogHost::SetToolTip(HWND control, const char* text)
{
    HWND dialog = m_native.hwnd;
    if (!dialog)
        return;
    if (!m_toolTips) {
        // No tool tip window is made just to remove a tip; empty text or a failed class
        // registration leaves none.
        if (!text || !*text || !RegisterToolTipClass())
            return;
        m_toolTips = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr,
                                       ::GetModuleHandleA(nullptr), nullptr);
        if (!m_toolTips)
            return;
        ::SendMessageA(m_toolTips, TTM_SETMAXTIPWIDTH, 0, 400); // lines break at "\n"
        // Subclasses the tool tip window so disabled controls, which get no mouse messages, can
        // still show their tips.
        FindToolsOfDisabledControls(m_toolTips);
    }
    TOOLINFOA tool = ToolFor(dialog, control);
    // Whether the control already has a tool decides between adding, updating and deleting.
    const bool known = ::SendMessageA(m_toolTips, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&tool)) != FALSE;
    // The query may have written into the structure, so it is built afresh.
    tool = ToolFor(dialog, control);
    tool.lpszText = const_cast<char*>(text ? text : "");
    // E.g. empty text on a control with a tip deletes the tool, text on one without a tip adds it,
    // and text on one with a tip updates it.
    if (!text || !*text) {
        if (known)
            ::SendMessageA(m_toolTips, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    } else {
        ::SendMessageA(m_toolTips, known ? TTM_UPDATETIPTEXTA : TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void DialogHost::Attach(HWND hwnd)
{
    m_native.hwnd = hwnd;
    ::SetPropA(hwnd, kHostProperty, this);
    // The old procedure is kept so that unhandled messages and WM_NCDESTROY reach the dialog
    // manager's own procedure.
    m_defaultProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DialogHost::WindowProc)));
}

INT_PTR CALLBACK DialogHost::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the start goes through here; from then on the window procedure below takes
    // every message first.
    if (message != WM_INITDIALOG)
        return FALSE;
    // WM_INITDIALOG's lParam is the host that CreateModeless or RunModal passed.
    auto* host = reinterpret_cast<DialogHost*>(lParam);
    host->Attach(hwnd);
    // A nonzero result from the message map becomes TRUE, which lets the dialog manager set the
    // default focus.
    return AfxCallWndProc(host->m_dialog, WM_INITDIALOG, wParam, lParam) != 0 ? TRUE : FALSE;
}

LRESULT CALLBACK DialogHost::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    DialogHost* host = HostOf(hwnd);
    // A window without the host property gets the plain dialog default.
    if (!host)
        return ::DefDlgProcA(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The procedure is read before the property is removed and then restored, so later
        // messages no longer reach this host; the handle, wrappers, menu and tool tip handle are
        // cleared because the window is going.
        const WNDPROC defaultProc = host->m_defaultProc;
        ::RemovePropA(hwnd, kHostProperty);
        ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(defaultProc));
        host->m_native.hwnd = nullptr;
        host->m_controls.clear();
        host->m_systemMenu.reset();
        host->m_toolTips = nullptr;
        return ::CallWindowProcA(defaultProc, hwnd, message, wParam, lParam);
    }
    // The tool tip sees the dialog's own mouse messages, relayed before the message map handles
    // them.
    if (host->m_toolTips && IsClientMouseMessage(message))
        RelayDialogMouseMessage(hwnd, host->m_toolTips, message, wParam, lParam);
    return AfxCallWndProc(host->m_dialog, message, wParam, lParam);
}

LRESULT DialogHost::DefaultProcessing(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND hwnd = m_native.hwnd;
    if (!hwnd)
        return 0;
    // A minimized dialog with a big icon paints that icon itself instead of the default painting.
    if (message == WM_PAINT && ::IsIconic(hwnd) && ::SendMessageA(hwnd, WM_GETICON, ICON_BIG, 0) != 0) {
        PaintIconic();
        return 0;
    }
    if (message == WM_QUERYDRAGICON)
        if (const LRESULT icon = ::SendMessageA(hwnd, WM_GETICON, ICON_BIG, 0); icon != 0)
            return icon;
    return ::CallWindowProcA(m_defaultProc, hwnd, message, wParam, lParam);
}

void DialogHost::PaintIconic()
{
    HWND hwnd = m_native.hwnd;
    PAINTSTRUCT paint {};
    HDC dc = ::BeginPaint(hwnd, &paint);
    ::SendMessageA(hwnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client {};
    ::GetClientRect(hwnd, &client);
    const IconOrigin at = IconicIconOrigin(client.right - client.left, client.bottom - client.top,
                                           ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON));
    ::DrawIcon(dc, at.x, at.y, reinterpret_cast<HICON>(::SendMessageA(hwnd, WM_GETICON, ICON_BIG, 0)));
    ::EndPaint(hwnd, &paint);
}

} // namespace backend
