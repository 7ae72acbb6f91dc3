// Tool tips as a user finds them: the mouse comes to rest on a control, through the
// system's own input queue, and after its delay the dialog's tool tip window shows that
// control's tip. The controls that most need one are disabled.

#include "dialog_keys.h"
#include "framework/com_ports.h"
#include "framework/win32_bridge.h"
#include "open_dialog.h"
#include "resources/resource.h"
#include "selection/updater_dlg.h"
#include "win32_test_app.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The tool tip window that dialog owns; null if it has none.
HWND ToolTipWindowOf(HWND dialog)
{
    struct Search {
        HWND dialog;
        HWND found;
    } search{dialog, nullptr};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM lParam) -> BOOL {
            auto& looking = *reinterpret_cast<Search*>(lParam);
            if (ClassOf(window) != TOOLTIPS_CLASSA || ::GetWindow(window, GW_OWNER) != looking.dialog)
                return TRUE;
            looking.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void MoveMouseTo(POINT screen)
{
    INPUT move {};
    move.type = INPUT_MOUSE;
    move.mi.dx = MulDiv(screen.x, 65536, ::GetSystemMetrics(SM_CXSCREEN));
    move.mi.dy = MulDiv(screen.y, 65536, ::GetSystemMetrics(SM_CYSCREEN));
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ASSERT_EQ(::SendInput(1, &move, sizeof move), 1U);
}

// Delivers this thread's messages until tips is shown or hidden as wanted; a timer far
// beyond the tip's delays ends the wait if it never is.
bool WaitUntilShown(HWND dialog, HWND tips, bool shown)
{
    const auto done = [&] { return (::IsWindowVisible(tips) != FALSE) == shown; };
    const UINT_PTR giveUp = ::SetTimer(nullptr, 0, 20000, nullptr);
    MSG message {};
    while (!done() && ::GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr && message.message == WM_TIMER && message.wParam == giveUp)
            break;
        if (!::IsDialogMessageA(dialog, &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
    }
    ::KillTimer(nullptr, giveUp);
    return done();
}

struct ShownTip {
    HWND control = nullptr; // the control whose tip shows
    std::string text;
};

// Rests the mouse on the centre of control and reads the tip that appears.
ShownTip HoverOver(HWND dialog, HWND control)
{
    HWND tips = ToolTipWindowOf(dialog);
    EXPECT_NE(tips, nullptr);
    if (!tips)
        return {};
    RECT area {};
    ::GetWindowRect(::GetDlgItem(dialog, IDC_ABOUT), &area);
    MoveMouseTo({(area.left + area.right) / 2, (area.top + area.bottom) / 2}); // onto a control with no tip
    if (!WaitUntilShown(dialog, tips, false))
        return {};
    ::GetWindowRect(control, &area);
    MoveMouseTo({(area.left + area.right) / 2, (area.top + area.bottom) / 2});
    if (!WaitUntilShown(dialog, tips, true))
        return {};
    TOOLINFOA tool {};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    if (!::SendMessageA(tips, TTM_GETCURRENTTOOLA, 0, reinterpret_cast<LPARAM>(&tool)))
        return {};
    char text[256] = {};
    tool.lpszText = text;
    ::SendMessageA(tips, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
    return {reinterpret_cast<HWND>(tool.uId), text};
}

// Every port stands for nothing, as on a machine without serial ports.
class NoPorts final : public ComPorts {
public:
    PortCheck CheckPort(const char*) const override { return {}; }
    CString DeviceOf(const char*) const override { return {}; }
};

class HoveredToolTip : public ::testing::Test {
protected:
    void Open(std::unique_ptr<ComPorts> ports = MakeSystemComPorts(std::string()))
    {
        test = std::make_unique<Win32TestApp>(std::move(ports));
        test->app.m_pMainWnd = &dialog;
        hwnd = OpenDialog(dialog);
    }
    HWND Item(int id) const { return ::GetDlgItem(hwnd, id); }

    std::unique_ptr<Win32TestApp> test;
    CUpdaterDlg dialog;
    HWND hwnd = nullptr;
};

TEST_F(HoveredToolTip, ADisabledPortSaysWhyItIsNotOffered)
{
    Open();
    HWND com2 = Item(IDC_COM1 + 1);
    ASSERT_FALSE(::IsWindowEnabled(com2));
    const ShownTip tip = HoverOver(hwnd, com2);
    EXPECT_EQ(tip.control, com2);
    EXPECT_EQ(tip.text, "No device behind this COM number");
}

TEST_F(HoveredToolTip, WithNoUsablePortTheDisabledUpdateSaysWhy)
{
    Open(std::make_unique<NoPorts>());
    HWND update = Item(IDC_UPDATE);
    ::SendMessageA(Item(IDC_MODEL_FIRST + 2), BM_CLICK, 0, 0);
    Pump(hwnd);
    ASSERT_FALSE(::IsWindowEnabled(update));
    const ShownTip tip = HoverOver(hwnd, update);
    EXPECT_EQ(tip.control, update);
    EXPECT_EQ(tip.text, "No serial port can be used: each port's tool tip says why");
    EXPECT_EQ(HoverOver(hwnd, Item(IDC_COM10)).text, "No device behind this COM number");
}

} // namespace
