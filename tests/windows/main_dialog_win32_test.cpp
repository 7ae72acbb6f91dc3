// The main dialog built natively from template 102 and driven through the system's
// dialog manager.

#include "dialog_keys.h"
#include "framework/current_directory.h"
#include "framework/win32_bridge.h"
#include "open_dialog.h"
#include "resources/program_resources.h"
#include "resources/resource.h"
#include "selection/updater_dlg.h"
#include "win32_test_app.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <vector>

namespace {

class MainDialog : public ::testing::Test {
protected:
    Win32TestApp test;
    CUpdaterDlg dialog;

    // Opens the dialog as the application's main window and lets the posted probe run.
    HWND Open()
    {
        test.app.m_pMainWnd = &dialog;
        return OpenDialog(dialog);
    }
    HWND Item(int id) const { return ::GetDlgItem(HwndOf(dialog), id); }
    bool Checked(int id) const { return ::IsDlgButtonChecked(HwndOf(dialog), id) == BST_CHECKED; }
    bool Enabled(int id) const { return ::IsWindowEnabled(Item(id)) != FALSE; }
};

TEST_F(MainDialog, IsBuiltFromTheTemplateWithTheDialogFont)
{
    HWND hwnd = Open();
    RECT client {};
    ::GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 624); // 416 x 161 dialog units of MS Sans Serif 8 at 96 dpi
    EXPECT_EQ(client.bottom, 262);
    EXPECT_EQ(TextOf(hwnd), "VDFlash Utility for Vandrel Firmware Ver 1.06");
    EXPECT_NE(::GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    RECT frame {};
    ::GetWindowRect(hwnd, &frame); // placed centred across and a quarter down
    EXPECT_EQ(frame.left, (::GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left)) / 2);
    EXPECT_EQ(frame.top, (::GetSystemMetrics(SM_CYSCREEN) - (frame.bottom - frame.top)) / 4);

    // The controls in template order, which is the order of the window's children.
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    ASSERT_EQ(children.size(), kMainDialog.controls.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
        const ControlTemplate& control = kMainDialog.controls[i];
        SCOPED_TRACE(control.text);
        EXPECT_EQ(::GetDlgCtrlID(children[i]), control.id);
        EXPECT_EQ(ClassOf(children[i]), control.controlClass == ControlClass::Button ? "Button" : "Static");
        EXPECT_EQ(TextOf(children[i]), control.text);
        const LONG style = ::GetWindowLongA(children[i], GWL_STYLE);
        EXPECT_EQ(style & 0xF, static_cast<LONG>(control.style & 0xF));
        EXPECT_EQ(style & WS_GROUP, static_cast<LONG>(control.style & WS_GROUP));
    }
}

TEST_F(MainDialog, OpensWithTheRestoredRateAndTheProbedPorts)
{
    StoreSetting("Baud", 57600);
    StoreSetting("ComPort", 10);
    Open();
    EXPECT_TRUE(Checked(IDC_BAUD_57600));
    EXPECT_FALSE(Checked(IDC_BAUD_115200));
    // COM4 and COM10 are pseudo-terminals of the session; COM10 opens as \\.\COM10.
    EXPECT_TRUE(Enabled(IDC_COM1 + 3));
    EXPECT_TRUE(Enabled(IDC_COM10));
    for (int port : {2, 3, 5, 6, 7, 8, 9})
        EXPECT_FALSE(Enabled(IDC_COM1 + port - 1)) << "COM" << port;
    EXPECT_TRUE(Checked(IDC_COM10));
    EXPECT_TRUE(dialog.m_bPortAvailable);
    for (int model = IDC_MODEL_FIRST; model <= IDC_MODEL_LAST; ++model)
        EXPECT_FALSE(Checked(model));
    EXPECT_FALSE(Enabled(IDC_UPDATE));
}

// The text of a control's tool tip in the dialog's tool tip window; empty if it has none.
std::string ToolTipOf(HWND dialog, HWND control)
{
    HWND tips = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM found) -> BOOL {
            if (ClassOf(window) != TOOLTIPS_CLASSA)
                return TRUE;
            *reinterpret_cast<HWND*>(found) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&tips));
    if (!tips || ::GetWindow(tips, GW_OWNER) != dialog)
        return {};
    char text[256] = {};
    TOOLINFOA tool {};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text;
    ::SendMessageA(tips, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
    return text;
}

TEST_F(MainDialog, APortThatIsNotOfferedSaysWhyInItsToolTip)
{
    HWND hwnd = Open();
    EXPECT_EQ(ToolTipOf(hwnd, Item(IDC_COM1 + 1)), "No device behind this COM number");
    EXPECT_EQ(ToolTipOf(hwnd, Item(IDC_COM1 + 3)), ""); // COM4 is offered: its name is its device
    EXPECT_EQ(ToolTipOf(hwnd, Item(IDC_UPDATE)), "");   // a port is usable
}

TEST_F(MainDialog, NothingStoredChecks115200AndTheReadCreatesTheKeyPath)
{
    Open();
    EXPECT_TRUE(Checked(IDC_BAUD_115200));
    HKEY settings = nullptr;
    ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, "software\\Korventa Systems\\VDFlash\\Settings", 0, KEY_READ, &settings),
              ERROR_SUCCESS);
    ::RegCloseKey(settings);
}

TEST_F(MainDialog, TheSystemMenuEndsWithTheAboutItem)
{
    HWND hwnd = Open();
    HMENU menu = ::GetSystemMenu(hwnd, FALSE);
    const int count = ::GetMenuItemCount(menu);
    ASSERT_GE(count, 2);
    EXPECT_EQ(::GetMenuState(menu, static_cast<UINT>(count - 2), MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
    EXPECT_EQ(::GetMenuItemID(menu, count - 1), IDM_ABOUTBOX);
    char text[64] = {};
    ::GetMenuStringA(menu, static_cast<UINT>(count - 1), text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&About VDFlash...");
}

TEST_F(MainDialog, AnExceptionThatLeavesAHandlerIsReportedAndTheDialogGoesOn)
{
    HWND hwnd = Open();
    const CString startDirectory = AfxGetCurrentDirectory();
    test.boxes->answers = {IDYES, IDYES};
    // The script is gone when the run deletes it (the run's hold lets it be renamed, not
    // rewritten): DeleteFileA fails with the system's "file not found", which reaches the
    // framework as a CFileException.
    test.scripts->whileRunning = [&] {
        const std::string script = test.root / "program\\bin\\VDFlash.bat";
        EXPECT_TRUE(::MoveFileA(script.c_str(), (script + ".gone").c_str()));
    };
    ::SendMessageA(Item(IDC_MODEL_FIRST + 3), BM_CLICK, 0, 0);
    ::SendMessageA(Item(IDC_UPDATE), BM_CLICK, 0, 0);
    Pump(hwnd);
    AfxSetCurrentDirectory(startDirectory);

    ASSERT_EQ(test.boxes->shown.size(), 3U); // two confirmations and the report; no notice
    const MessageBoxRequest& report = test.boxes->shown[2];
    EXPECT_EQ(report.text.Str(), "an unnamed file was not found.");
    EXPECT_EQ(report.caption.Str(), "VDFlash");
    EXPECT_EQ(report.style, static_cast<UINT>(MB_OK | MB_ICONHAND));
    EXPECT_EQ(report.owner, &dialog);
    EXPECT_TRUE(::IsWindowVisible(hwnd));
    EXPECT_EQ(dialog.m_nModalResult, -1);
}

TEST_F(MainDialog, AnswersTheDragIconQueryWithItsIcon)
{
    HWND hwnd = Open();
    const LRESULT icon = ::SendMessageA(hwnd, WM_QUERYDRAGICON, 0, 0);
    EXPECT_NE(icon, 0);
    EXPECT_EQ(reinterpret_cast<HICON>(icon), dialog.m_hIcon);
    EXPECT_EQ(::SendMessageA(hwnd, WM_GETICON, ICON_SMALL, 0), icon);
}

} // namespace
