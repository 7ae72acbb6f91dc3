/*
 * Tests the main dialog on the Qt backend through DialogDriver. The fixture gives each test a new
 * TestApp, a dialog that is not yet open, and a driver bound to it; files written under test.root
 * before Open are what the dialog sees when it opens. The tests cover the title, the first-start
 * state, layout, accessibility, window placement and a modal run ended by Escape.
 */
#include "dialog_driver.h"
#include "resources/resource.h"
#include "selection/updater_dlg.h"
#include "test_app.h"

#include <QAccessible>
#include <QTimer>
#include <gtest/gtest.h>

#include <vector>

namespace {

class MainDialog : public ::testing::Test {
protected:
    TestApp test;
    CUpdaterDlg dialog;
    // The driver holds the dialog, so the dialog is declared first and outlives it.
    DialogDriver driver{dialog};

    void Open()
    {
        ASSERT_TRUE(driver.OpenAsMainWindow(test.app));
    }
};

TEST_F(MainDialog, FirstStartWithNothingStored)
{
    Open();
    EXPECT_EQ(dialog.GetWindowText().Str(), "VDFlash Utility for Vandrel Firmware Ver ???");
    EXPECT_EQ(dialog.GetCheckedRadioButton(IDC_BAUD_9600, IDC_BAUD_115200), IDC_BAUD_115200);
    EXPECT_EQ(dialog.GetCheckedRadioButton(IDC_MODEL_FIRST, IDC_MODEL_LAST), 0);
    EXPECT_FALSE(driver.Enabled(IDC_UPDATE));
    for (int id = IDC_COM1; id <= IDC_COM10; ++id)
        EXPECT_FALSE(driver.Enabled(id)) << id;
    EXPECT_EQ(dialog.m_strBinDir.Str(), test.BinDir());
    // Focus starts on the close button, not on the disabled Update button.
    EXPECT_EQ(driver.Focused(), IDCANCEL);
}

TEST_F(MainDialog, TheStoredRateAndTheVersionShow)
{
    test.root.Write("config/Korventa Systems/VDFlash.ini", "[Settings]\nBaud=19200\n");
    // The version's trailing \r\n does not reach the title.
    test.root.Write("program/bin/Version.txt", "1.05\r\n");
    Open();
    EXPECT_EQ(dialog.GetWindowText().Str(), "VDFlash Utility for Vandrel Firmware Ver 1.05");
    EXPECT_EQ(dialog.GetCheckedRadioButton(IDC_BAUD_9600, IDC_BAUD_115200), IDC_BAUD_19200);
}

TEST_F(MainDialog, TheTemplateIsLaidOutInDialogUnits)
{
    Open();
    const QWidget* close = driver.Control(IDCANCEL);
    const QWidget* update = driver.Control(IDC_UPDATE);
    // Close stands 60 units right of Update, both 48 wide: the scale is the same for both.
    EXPECT_EQ(close->width(), update->width());
    EXPECT_EQ(close->y(), update->y());
    EXPECT_GT(close->x(), update->x());
    EXPECT_EQ(driver.Button(1001)->text().toStdString(), "Vandrel3 Newwork");
    // The size equals the minimum size.
    EXPECT_EQ(driver.Window()->size(), driver.Window()->minimumSize()); // fixed size
}

TEST_F(MainDialog, ScreenReadersSeeRadioButtonsAndWhatEachOneMeans)
{
    Open();
    std::vector<int> radios;
    // Model and COM ids form one unbroken range, and the count of 22 catches ids that were
    // renumbered or left out.
    for (int id = IDC_MODEL_FIRST; id <= IDC_COM10; ++id)
        radios.push_back(id);
    for (int id = IDC_BAUD_9600; id <= IDC_BAUD_115200; ++id)
        radios.push_back(id);
    ASSERT_EQ(radios.size(), 22U);
    for (const int id : radios) {
        QAccessibleInterface* radio = QAccessible::queryAccessibleInterface(driver.Control(id));
        ASSERT_NE(radio, nullptr) << id;
        EXPECT_EQ(radio->role(), QAccessible::RadioButton) << id;
        // A port is described by its tool tip: its device, or why it is not offered.
        if (id >= IDC_COM1 && id <= IDC_COM10) {
            // This fixture offers no port, so every port gives the not-offered description.
            EXPECT_EQ(radio->text(QAccessible::Description), "No device behind this COM number") << id;
        }
    }
    const auto described = [this](int id) {
        return QAccessible::queryAccessibleInterface(driver.Control(id))->text(QAccessible::Description).toStdString();
    };
    EXPECT_EQ(described(IDC_MODEL_FIRST), "2 digital/RS232 inputs");
    EXPECT_EQ(described(1003), "2 RS232 inputs with network output");
    EXPECT_EQ(described(IDC_MODEL_LAST), "5 RS232 inputs with network output");
}

TEST_F(MainDialog, TheWindowIsPlacedByTheRule)
{
    Open();
    // The frame is not known before the window is first shown, so the rule places the
    // frame's corner by the size of the window without it.
    CRect rect;
    dialog.GetWindowRect(&rect);
    const QSize size = driver.Window()->size();
    // Centred across the screen and placed a quarter of the way down, measured with the window's
    // size without its frame.
    EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - size.width()) / 2);
    EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - size.height()) / 4);
}

TEST(MainDialogModalRun, RunsUntilEscapeAndReturnsCancel)
{
    TestApp test;
    CUpdaterDlg dialog;
    test.app.m_pMainWnd = &dialog;
    // A zero-delay timer runs once DoModal's event loop is running and presses Escape in the
    // active modal widget. An ASSERT in the lambda returns only from the lambda.
    QTimer::singleShot(0, [] {
        QWidget* window = QApplication::topLevelWidgets().isEmpty() ? nullptr : QApplication::activeModalWidget();
        ASSERT_NE(window, nullptr);
        QTest::keyClick(window, Qt::Key_Escape);
    });
    // Escape ends the modal run with IDCANCEL.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Returning from DoModal has already destroyed the window.
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr); // the window is gone
}

} // namespace
