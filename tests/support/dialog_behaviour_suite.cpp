/*
 * Runs the main dialog's keyboard and mouse checks against whichever driver the parameter's
 * factory makes, so one set of expectations holds for every backend that instantiates the suite.
 * Each test first calls Open with the usable COM numbers and stored settings, then acts through
 * keys, clicks or the close box and reads focus, check state, enabled state and the dialog object
 * back. Tests that loop over cases call the factory again for each case.
 */
#include "dialog_behaviour_suite.h"

#include "resources/resource.h"

#include <algorithm>
#include <vector>

// Lets backends without a system menu leave this suite uninstantiated without gtest reporting it
// as never run.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DialogSystemMenuBehaviour);

namespace {

using Key = DialogKeyDriver::Key;

// Returns the lowest id from first to last, both included, whose radio is checked, or 0 when none
// is; it relies on a group's ids being consecutive.
int CheckedIn(const DialogKeyDriver& driver, int first, int last)
{
    for (int id = first; id <= last; ++id)
        if (driver.Checked(id))
            return id;
    return 0;
}

int CheckedRate(const DialogKeyDriver& driver) { return CheckedIn(driver, IDC_BAUD_9600, IDC_BAUD_115200); }

struct TabCase {
    const char* name;
    std::set<int> usablePorts;
    StoredSettings stored;
    std::vector<int> visited; // the focus after each Tab, from the first tab stop on
};

TEST_P(DialogBehaviour, TabVisitsEachGroupOnceAtItsCheckedRadioAndSkipsWhatIsDisabled)
{
    // Each expected walk ends on IDCANCEL again, so the last press checks that Tab wraps from the
    // last stop to the first; in the first case, nothing stored for the rate still lands on
    // 115200.
    const TabCase cases[] = {
        // Close, the model group with nothing checked, the port group at its checked
        // port, the rate group at its checked rate, About, Instructions; Update is disabled.
        {"APortToUse",
         {4, 10},
         {{}, 4},
         {IDC_MODEL_FIRST, IDC_COM1 + 3, IDC_BAUD_115200, IDC_ABOUT, IDC_INSTRUCTIONS, IDCANCEL}},
        // The port group is skipped while all its radios are disabled.
        {"NoPortToUse", {}, {19200, {}}, {IDC_MODEL_FIRST, IDC_BAUD_19200, IDC_ABOUT, IDC_INSTRUCTIONS, IDCANCEL}},
    };
    for (const TabCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new driver for each case, because each case opens with its own ports and settings.
        const std::unique_ptr<DialogKeyDriver> fresh = GetParam()();
        fresh->Open(c.usablePorts, c.stored);
        EXPECT_EQ(fresh->Focused(), IDCANCEL); // the first tab stop
        std::vector<int> visited;
        for (std::size_t press = 0; press < c.visited.size(); ++press) {
            fresh->Press(Key::Tab);
            visited.push_back(fresh->Focused());
        }
        EXPECT_EQ(visited, c.visited);
        // Shift+Tab from the first stop wraps back to the last one.
        fresh->Press(Key::ShiftTab);
        EXPECT_EQ(fresh->Focused(), IDC_INSTRUCTIONS);
    }
}

TEST_P(DialogBehaviour, ArrowsMoveWithinAGroupAndCheckAsAClickDoes)
{
    driver->Open({4}, {});
    driver->Click(IDC_BAUD_57600);
    driver->Press(Key::Down);
    EXPECT_EQ(driver->Focused(), IDC_BAUD_115200);
    EXPECT_EQ(CheckedRate(*driver), IDC_BAUD_115200);
    driver->Press(Key::Down); // wraps round inside the group
    EXPECT_EQ(driver->Focused(), IDC_BAUD_9600);
    EXPECT_EQ(CheckedRate(*driver), IDC_BAUD_9600);
    driver->Press(Key::Up);
    EXPECT_EQ(CheckedRate(*driver), IDC_BAUD_115200);
    EXPECT_EQ(CheckedIn(*driver, IDC_MODEL_FIRST, IDC_MODEL_LAST), 0);
    // COM4, the only usable port, was checked on opening although no port was stored.
    EXPECT_TRUE(driver->Checked(IDC_COM1 + 3)); // other groups keep their radio

    driver->Click(IDC_MODEL_FIRST);
    driver->Press(Key::Down);
    // The model index counts from IDC_MODEL_FIRST, so the second radio gives 1 below.
    EXPECT_EQ(driver->Focused(), IDC_MODEL_FIRST + 1);
    EXPECT_EQ(CheckedIn(*driver, IDC_MODEL_FIRST, IDC_MODEL_LAST), IDC_MODEL_FIRST + 1);
    // The click that the arrow makes reaches the model handler.
    EXPECT_EQ(driver->Dialog().m_nModel, 1);
    // Update becomes enabled once a model is chosen while a port is usable; compare the test
    // without a usable port.
    EXPECT_TRUE(driver->Enabled(IDC_UPDATE));
}

TEST_P(DialogBehaviour, TheThreeRadioGroupsAreIndependent)
{
    driver->Open({4}, {});
    driver->Click(IDC_MODEL_FIRST + 3);
    EXPECT_TRUE(driver->Checked(IDC_MODEL_FIRST + 3));
    EXPECT_TRUE(driver->Checked(IDC_BAUD_115200));
    driver->Click(IDC_BAUD_9600);
    EXPECT_TRUE(driver->Checked(IDC_BAUD_9600));
    EXPECT_FALSE(driver->Checked(IDC_BAUD_115200));
    EXPECT_TRUE(driver->Checked(IDC_MODEL_FIRST + 3));
    driver->Click(IDC_MODEL_FIRST);
    EXPECT_TRUE(driver->Checked(IDC_MODEL_FIRST));
    EXPECT_FALSE(driver->Checked(IDC_MODEL_FIRST + 3));
    EXPECT_TRUE(driver->Checked(IDC_BAUD_9600));
    EXPECT_TRUE(driver->Checked(IDC_COM1 + 3));
}

TEST_P(DialogBehaviour, AModelClickWithoutAUsablePortLeavesUpdateDisabled)
{
    driver->Open({}, {});
    // A value the click would overwrite, so if it survives, the model handler did not record the
    // choice.
    driver->Dialog().m_nModel = 5;
    driver->Click(IDC_MODEL_FIRST + 3);
    EXPECT_FALSE(driver->Enabled(IDC_UPDATE));
    EXPECT_EQ(driver->Dialog().m_nModel, 5);
}

TEST_P(DialogBehaviour, EnterOnARadioIsIgnoredEvenWithUpdateEnabled)
{
    driver->Open({4}, {});
    driver->Click(IDC_MODEL_FIRST + 2);
    ASSERT_TRUE(driver->Enabled(IDC_UPDATE));
    driver->Press(Key::Enter);
    EXPECT_TRUE(driver->IsOpen());
    // A modal result of -1 goes with a dialog that is still open, here and in the system-menu
    // test.
    EXPECT_EQ(driver->Dialog().m_nModalResult, -1);
    EXPECT_EQ(driver->MessageBoxesShown(), 0U); // no update was asked for
}

struct EndingCase {
    const char* name;
    void (*end)(DialogKeyDriver& driver);
};

TEST_P(DialogBehaviour, EscapeCloseAndTheCloseBoxEndTheDialogWithCancel)
{
    const EndingCase cases[] = {
        {"Escape", [](DialogKeyDriver& d) { d.Press(Key::Escape); }},
        {"CloseButton", [](DialogKeyDriver& d) { d.Click(IDCANCEL); }},
        {"CloseBox", [](DialogKeyDriver& d) { d.ClickCloseBox(); }},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each way of ending closes the dialog, so every case needs a driver of its own.
        const std::unique_ptr<DialogKeyDriver> fresh = GetParam()();
        fresh->Open({4}, {});
        c.end(*fresh);
        EXPECT_EQ(fresh->Dialog().m_nModalResult, IDCANCEL);
        EXPECT_FALSE(fresh->IsOpen());
    }
}

TEST_P(DialogSystemMenuBehaviour, SystemCommandsWhoseLowBitsDifferStillOpenAbout)
{
    ASSERT_TRUE(driver->HasSystemMenu());
    driver->Open({4}, {});
    // The two commands differ only in their two lowest bits; each must open exactly one window
    // with the About caption, and the driver closes it again so the loop can repeat.
    for (const unsigned command : {0x10U, 0x13U}) {
        SCOPED_TRACE(command);
        const std::vector<std::string> opened = driver->SystemCommand(command);
        EXPECT_EQ(std::count(opened.begin(), opened.end(), "About VDFlash"), 1);
    }
    EXPECT_TRUE(driver->IsOpen()); // the main dialog goes on
    EXPECT_EQ(driver->Dialog().m_nModalResult, -1);
}

} // namespace
