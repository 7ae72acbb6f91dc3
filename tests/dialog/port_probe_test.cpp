/*
 * Tests how the updater dialog probes the mapped serial ports when it opens: which COM radio
 * buttons are enabled, which one is checked, and what each tool tip says. Each test first maps COM
 * numbers to pseudo terminals or other paths through the test app. It may also lock a device or
 * store a saved port. It then calls Open, which builds a fresh dialog and driver and shows the
 * dialog as the main window. The assertions read the outcome from the dialog's members and through
 * the driver's view of its controls.
 */
#include "dialog_driver.h"
#include "pseudo_terminal.h"
#include "resources/resource.h"
#include "selection/updater_dlg.h"
#include "test_app.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <optional>
#include <unistd.h>
#include <vector>

namespace {

// Maps a COM number counted from 1 onto its radio control ID, which assumes IDC_COM1 to IDC_COM10
// are consecutive; for example, Radio(3) is IDC_COM1 + 2.
int Radio(int port) { return IDC_COM1 + port - 1; }

class PortProbe : public ::testing::Test {
protected:
    TestApp test;
    PseudoTerminal com1, com2, com3, com4;
    // Kept in optionals so that a test can map ports, take locks and write settings before the
    // dialog exists, since the probe runs when it opens.
    std::optional<CUpdaterDlg> dialog;
    std::optional<DialogDriver> driver;

    void Open()
    {
        // The driver is built after the dialog because it is given the dialog; ASSERT_TRUE in this
        // void helper returns only from Open, not from the test.
        dialog.emplace();
        driver.emplace(*dialog);
        ASSERT_TRUE(driver->OpenAsMainWindow(test.app));
    }

    std::vector<int> EnabledPorts() const
    {
        std::vector<int> ports;
        // Walks all ten COM radios and returns the enabled ones in ascending order, so a result of
        // {1, 3} means COM1 and COM3.
        for (int port = 1; port <= 10; ++port)
            if (driver->Enabled(Radio(port)))
                ports.push_back(port);
        return ports;
    }
};

TEST_F(PortProbe, UsablePortsAreOfferedAndTheLowestIsChecked)
{
    // COM5 points to a path that does not exist, so only the two pseudo terminals are offered, and
    // COM1 is checked as the lowest.
    test.MapPorts({{1, com1.Path()}, {3, com3.Path()}, {5, test.root / "unplugged"}});
    Open();
    EXPECT_EQ(EnabledPorts(), (std::vector<int>{1, 3}));
    EXPECT_EQ(dialog->GetCheckedRadioButton(IDC_COM1, IDC_COM10), Radio(1));
    EXPECT_TRUE(dialog->m_bPortAvailable);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr); // the wait cursor is gone again
    EXPECT_EQ(driver->Control(Radio(3))->toolTip().toStdString(), com3.Path());
}

TEST_F(PortProbe, APortNotOfferedSaysWhyInItsToolTip)
{
    test.MapPorts({{2, com2.Path()}, {3, test.root / "unplugged"}, {4, "/dev/console"}});
    // This process holds com2 with flock, so the expected tool tip names this process: its id and
    // its application name cut to 15 characters.
    DeviceHolder otherProgram(com2.Path(), DeviceHolder::How::Flock);
    Open();
    EXPECT_TRUE(EnabledPorts().empty());
    const auto toolTip = [this](int port) { return driver->Control(Radio(port))->toolTip().toStdString(); };
    EXPECT_EQ(toolTip(1), "No device behind this COM number");
    EXPECT_EQ(toolTip(2), com2.Path() + "\nIn use by " + QCoreApplication::applicationName().toStdString().substr(0, 15) +
                              " (process " + std::to_string(::getpid()) + ")");
    EXPECT_EQ(toolTip(3), test.root / "unplugged" + "\nNo device behind this COM number");
    EXPECT_EQ(toolTip(4), "/dev/console\nThe system console");
}

TEST_F(PortProbe, TheSavedPortIsCheckedWhenUsable)
{
    test.MapPorts({{2, com2.Path()}, {4, com4.Path()}});
    test.app.WriteIntSetting("Settings", "ComPort", 4);
    Open();
    EXPECT_EQ(dialog->GetCheckedRadioButton(IDC_COM1, IDC_COM10), Radio(4));
}

TEST_F(PortProbe, ASavedPortHeldByAnotherProgramIsNotOffered)
{
    test.MapPorts({{2, com2.Path()}, {4, com4.Path()}});
    test.app.WriteIntSetting("Settings", "ComPort", 4);
    // The saved COM4 is locked, so the dialog falls back to the lowest usable port, COM2.
    DeviceHolder otherProgram(com4.Path(), DeviceHolder::How::Flock);
    Open();
    EXPECT_EQ(EnabledPorts(), (std::vector<int>{2}));
    EXPECT_EQ(dialog->GetCheckedRadioButton(IDC_COM1, IDC_COM10), Radio(2));
}

TEST_F(PortProbe, AModelClickEnablesUpdateOnceAPortIsUsable)
{
    test.MapPorts({{3, com3.Path()}});
    Open();
    // As the asserts show, clicking the model radio 1003 sets m_nModel to 3 and clicking 1000 sets
    // it to 0.
    driver->Click(1003);
    EXPECT_TRUE(driver->Enabled(IDC_UPDATE));
    EXPECT_TRUE(driver->Control(IDC_UPDATE)->toolTip().isEmpty());
    EXPECT_EQ(dialog->m_nModel, 3);
    driver->Click(1000);
    EXPECT_EQ(dialog->m_nModel, 0);
    EXPECT_TRUE(driver->Enabled(IDC_UPDATE));
}

TEST_F(PortProbe, NoUsablePortLeavesEveryPortAndUpdateDisabled)
{
    // Both /dev/null and a missing path count as unusable here, so no radio is checked and
    // GetCheckedRadioButton returns 0.
    test.MapPorts({{1, "/dev/null"}, {2, test.root / "missing"}});
    Open();
    EXPECT_TRUE(EnabledPorts().empty());
    EXPECT_EQ(dialog->GetCheckedRadioButton(IDC_COM1, IDC_COM10), 0);
    EXPECT_FALSE(dialog->m_bPortAvailable);
    driver->Click(1004);
    EXPECT_FALSE(driver->Enabled(IDC_UPDATE));
    EXPECT_EQ(driver->Control(IDC_UPDATE)->toolTip().toStdString(),
              "No serial port can be used: each port's tool tip says why");
}

TEST_F(PortProbe, PortRadiosFormOneGroup)
{
    test.MapPorts({{2, com2.Path()}, {4, com4.Path()}});
    Open();
    driver->Click(Radio(4));
    EXPECT_EQ(dialog->GetCheckedRadioButton(IDC_COM1, IDC_COM10), Radio(4));
    // With COM4 checked, Down skips the disabled COM5 to COM10 and then COM1, and lands on COM2.
    driver->Key(Qt::Key_Down); // skips the disabled ones and wraps round
    EXPECT_EQ(dialog->GetCheckedRadioButton(IDC_COM1, IDC_COM10), Radio(2));
}

} // namespace
