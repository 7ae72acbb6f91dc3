// The instructions page and the About box, built natively from templates 129 and 100.

#include "dialog_keys.h"
#include "framework/win32_bridge.h"
#include "help/about_dlg.h"
#include "help/instructions_dlg.h"
#include "open_dialog.h"
#include "resources/resource.h"
#include "win32_test_app.h"

#include <gtest/gtest.h>

namespace {

class HelpDialogs : public ::testing::Test {
protected:
    Win32TestApp test;
};

TEST_F(HelpDialogs, TheInstructionsShowTheWholeTextAndEnterInItsBoxClosesThePage)
{
    CInstructionsDlg instructions;
    HWND hwnd = OpenDialog(instructions);
    EXPECT_EQ(TextOf(hwnd), "Vandrel Update Instructions");
    HWND text = ::GetDlgItem(hwnd, IDC_INSTRUCTIONS_TEXT);
    std::string shown(static_cast<std::size_t>(::GetWindowTextLengthA(text)) + 1, '\0');
    shown.resize(static_cast<std::size_t>(::GetWindowTextA(text, shown.data(), static_cast<int>(shown.size()))));
    EXPECT_EQ(shown, InstructionsText().Str());
    EXPECT_EQ(FocusedId(), IDOK);
    // The box lacks ES_WANTRETURN: Enter in it is the dialog's OK.
    ::SetFocus(text);
    PressKey(hwnd, VK_RETURN);
    EXPECT_EQ(instructions.m_nModalResult, IDOK);
}

TEST_F(HelpDialogs, TheAboutBoxShowsItsTemplateAndEscapeClosesIt)
{
    CAboutDlg about;
    HWND hwnd = OpenDialog(about);
    EXPECT_EQ(TextOf(hwnd), "About VDFlash");
    EXPECT_EQ(TextOf(::GetDlgItem(hwnd, IDC_VERSION_LINE)), "Version 1.0.0.6");
    EXPECT_EQ(TextOf(::GetDlgItem(hwnd, IDC_DATE_LINE)), "January 27, 2006");
    // The icon control shows icon 128 of the program's own resources.
    HWND icon = ::GetWindow(hwnd, GW_CHILD);
    EXPECT_NE(::SendMessageA(icon, STM_GETICON, 0, 0), 0);
    EXPECT_EQ(FocusedId(), IDOK);
    PressKey(hwnd, VK_ESCAPE);
    EXPECT_EQ(about.m_nModalResult, IDCANCEL);
}

} // namespace
