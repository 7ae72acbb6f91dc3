/*
 * Tests what the updater dialog does after Update is clicked: two confirmation boxes, storing the
 * port and baud settings, writing the update script into bin, running it through a recording
 * runner, deleting it and showing a notice. The UpdateRun fixture opens the dialog with COM3
 * mapped to a pseudo terminal, a version file in bin, and model 1003 at 57,600 bit/s chosen.
 * Update queues the answers that the fake message boxes give and then clicks. Tests read back the
 * boxes shown, the stored settings and the recorded script starts. A parameterized suite sets up
 * obstacles that must stop the script from being created.
 */
#include "dialog_driver.h"
#include "pseudo_terminal.h"
#include "resources/resource.h"
#include "selection/updater_dlg.h"
#include "system/current_directory.h"
#include "test_app.h"
#include "update/update_script.h"
#include "update/update_texts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The style expected on both confirmation boxes, which the tests compare as one value.
constexpr UINT kConfirmation = 0x124;
// The owner passed to chown to give bin or the script to a user other than the one running the
// test; that chown needs root.
constexpr uid_t kNobody = 65534;

class UpdateRun : public ::testing::Test {
protected:
    TestApp test;
    PseudoTerminal com3;
    CUpdaterDlg dialog;
    DialogDriver driver{dialog};
    // Captured when the fixture is built, before SetUp, so that TearDown can restore the working
    // directory, which a run changes to bin.
    const std::string startDirectory = sys::CurrentDirectory();
    // The full path where the dialog writes its script; most tests check that nothing is left
    // there after the run.
    std::string script = test.BinDir() + "/VDFlash.bat";

    void SetUp() override
    {
        test.MapPorts({{3, com3.Path()}});
        test.root.Write("program/bin/Version.txt", "1.05\r\n");
        ASSERT_TRUE(driver.OpenAsMainWindow(test.app));
        driver.Click(1003); // Vandrel4 Network
        driver.Click(IDC_BAUD_57600);
    }

    // Restores the working directory even when a test fails part way, because later tests in the
    // same process resolve paths against it.
    void TearDown() override { sys::SetCurrentDirectory(startDirectory); }

    void Update(std::initializer_list<int> answers)
    {
        // The fake message boxes consume these answers in the order the boxes are shown.
        test.boxes->answers.assign(answers);
        driver.Click(IDC_UPDATE);
    }

    // Returns -1 when the entry was never written, which the tests use to show that nothing was
    // stored.
    int Stored(const char* entry) const { return test.app.ReadIntSetting("Settings", entry, -1); }
    const std::vector<MessageBoxRequest>& Boxes() const { return test.boxes->shown; }
};

TEST_F(UpdateRun, NoInTheFirstBoxEndsTheRunWithNoEffect)
{
    Update({IDNO});
    ASSERT_EQ(Boxes().size(), 1U);
    EXPECT_EQ(Boxes()[0].text.Str(), FirstConfirmationText("Vandrel4 Network", "1.05", 3, 57600).Str());
    EXPECT_EQ(Boxes()[0].caption.Str(), "Vandrel4 Network Update");
    EXPECT_EQ(Boxes()[0].style, kConfirmation);
    EXPECT_EQ(Boxes()[0].owner, &dialog);
    // Declining the first box leaves the settings, the script path and the runner untouched.
    EXPECT_EQ(Stored("ComPort"), -1);
    EXPECT_FALSE(fs::exists(script));
    EXPECT_TRUE(test.scripts->starts.empty());
}

TEST_F(UpdateRun, OnlyYesInBothBoxesIsConsent)
{
    // No row is two IDYES answers. The run stops at the first answer that is not IDYES, so the
    // number of boxes shown equals the row's length: {IDYES, IDNO} shows two boxes and {0} shows
    // one.
    for (const auto& answers : {std::vector<int>{IDYES, IDNO}, {0}, {IDYES, 0}, {IDOK}}) {
        // Only the record of shown boxes is reset, so each row runs again on the same open dialog.
        test.boxes->shown.clear();
        test.boxes->answers.assign(answers.begin(), answers.end());
        driver.Click(IDC_UPDATE);
        EXPECT_EQ(Boxes().size(), answers.size());
        EXPECT_EQ(Stored("ComPort"), -1);
        EXPECT_EQ(Stored("Baud"), -1);
        EXPECT_TRUE(test.scripts->starts.empty());
        if (answers.size() == 2) {
            EXPECT_EQ(Boxes()[1].text.Str(), SecondConfirmationText("Vandrel4 Network").Str());
            EXPECT_EQ(Boxes()[1].style, kConfirmation);
        }
    }
}

TEST_F(UpdateRun, YesTwiceStoresWritesRunsDeletesAndShowsTheNotice)
{
    Update({IDYES, IDYES});
    EXPECT_EQ(Stored("ComPort"), 3);
    EXPECT_EQ(Stored("Baud"), 57600);

    ASSERT_EQ(test.scripts->starts.size(), 1U);
    const RecordingScriptRunner::Start& start = test.scripts->starts[0];
    EXPECT_EQ(start.scriptName, "VDFlash.bat");
    // The script runs with bin as its working directory; fs::canonical resolves any symbolic links
    // in the temporary path so that the two paths compare equal.
    EXPECT_EQ(fs::path(start.currentDirectory), fs::canonical(test.BinDir()));
    EXPECT_EQ(start.scriptBytes, UpdateScriptBytes("Vandrel4 Network", "VD4-NW", 3, 57600).Str());
    // The main window is hidden while the script runs and is visible again for the notice, box 2,
    // as mainWindowVisible records for each box.
    EXPECT_FALSE(start.mainWindowVisible);
    EXPECT_EQ(test.scripts->waits, 1);

    EXPECT_FALSE(fs::exists(script));
    EXPECT_EQ(sys::CurrentDirectory(), startDirectory);
    ASSERT_EQ(Boxes().size(), 3U);
    EXPECT_EQ(Boxes()[2].text.Str(), CompletionNoticeText().Str());
    EXPECT_EQ(Boxes()[2].caption.Str(), "Vandrel4 Network Update");
    EXPECT_EQ(Boxes()[2].style, MB_OK | MB_ICONQUESTION);
    EXPECT_TRUE(test.boxes->mainWindowVisible[2]);
    EXPECT_TRUE(driver.Window()->isVisible());

    // The choices stay, and Update runs again; the last confirmed choice is stored.
    driver.Click(IDC_BAUD_9600);
    // A second confirmed run at 9600 stores the new baud rate, while the model choice 1003 stays
    // checked.
    Update({IDYES, IDYES});
    EXPECT_EQ(test.scripts->starts.size(), 2U);
    EXPECT_EQ(Stored("Baud"), 9600);
    EXPECT_EQ(dialog.GetCheckedRadioButton(IDC_MODEL_FIRST, IDC_MODEL_LAST), 1003);
}

TEST_F(UpdateRun, AnEarlierScriptIsEmptiedAndRewritten)
{
    // The exact comparison below would fail if any of the 5000 old bytes were left after the end
    // of the new, shorter script.
    test.root.Write("program/bin/VDFlash.bat", std::string(5000, 'x'));
    Update({IDYES, IDYES});
    ASSERT_EQ(test.scripts->starts.size(), 1U);
    EXPECT_EQ(test.scripts->starts[0].scriptBytes, UpdateScriptBytes("Vandrel4 Network", "VD4-NW", 3, 57600).Str());
}

// One row of the ScriptCannotBeCreated suite; its name also becomes the suffix of the test's name.
struct Obstacle {
    const char* name;
    // Puts the obstacle in place; gives a file of someone else's that must keep its "keep".
    std::function<std::string(const TestApp&, const std::string& script)> place;
    bool onlyForAnOrdinaryUser = false; // root writes into read-only folders
};

// Lets gtest print a row by its name rather than by its bytes.
void PrintTo(const Obstacle& c, std::ostream* out) { *out << c.name; }

// Inherits UpdateRun's SetUp and TearDown, and takes each Obstacle as its parameter.
class ScriptCannotBeCreated : public UpdateRun, public ::testing::WithParamInterface<Obstacle> {};

TEST_P(ScriptCannotBeCreated, IsReportedAndNothingRuns)
{
    if (GetParam().onlyForAnOrdinaryUser) {
        ASSERT_NE(::geteuid(), 0U) << "root writes into read-only folders: scripts/test runs this as an ordinary user";
    }
    // Bin is created first because several obstacles change its mode or owner, and BinMissing then
    // removes it again.
    fs::create_directories(test.BinDir());
    const std::string precious = GetParam().place(test, script);
    Update({IDYES, IDYES});
    if (!precious.empty()) {
        EXPECT_EQ(ReadFile(precious), "keep");
    }
    EXPECT_EQ(Stored("ComPort"), 3); // stored before the script, and kept
    ASSERT_EQ(Boxes().size(), 3U);
    EXPECT_EQ(Boxes()[2].text.Str(), "Cannot create the Vandrel update file");
    EXPECT_EQ(Boxes()[2].caption.Str(), "VDFlash");
    EXPECT_EQ(Boxes()[2].style, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_TRUE(test.scripts->starts.empty());
    EXPECT_TRUE(driver.Window()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, ScriptCannotBeCreated,
    ::testing::Values(
        Obstacle{"BinMissing",
                 [](const TestApp& app, const std::string&) {
                     // Removing the whole bin folder means the script's directory does not exist.
                     fs::remove_all(app.BinDir());
                     return std::string();
                 }},
        Obstacle{"FolderInItsPlace",
                 [](const TestApp&, const std::string& script) {
                     // A directory at the script's path cannot be opened as a file.
                     fs::create_directory(script);
                     return std::string();
                 }},
        Obstacle{"ReadOnlyBinForAnOrdinaryUser",
                 [](const TestApp& app, const std::string&) {
                     ::chmod(app.BinDir().c_str(), 0555);
                     // Mode 0555 removes write permission for everyone, but root ignores it, hence
                     // the true flag below.
                     return std::string();
                 },
                 true},
        // Another user who can write to bin could swap the script before it runs.
        Obstacle{"BinThatOthersCanWrite",
                 [](const TestApp& app, const std::string&) {
                     ::chmod(app.BinDir().c_str(), 0777);
                     // Mode 0777 lets every user write to bin, and the test expects the run to be
                     // refused with the usual error box.
                     return std::string();
                 }},
        Obstacle{"BinOfAnotherUser",
                 [](const TestApp& app, const std::string&) {
                     // EXPECT rather than ASSERT, because the lambda must return a string; a
                     // failed chown is recorded and the test carries on.
                     EXPECT_EQ(::chown(app.BinDir().c_str(), kNobody, kNobody), 0) << "needs root";
                     return std::string();
                 }},
        // The script's name as a second name of another file would overwrite that file.
        Obstacle{"HardLinkToAnotherFile",
                 [](const TestApp& app, const std::string& script) {
                     const std::string precious = app.root.Write("precious.txt", "keep");
                     fs::create_hard_link(precious, script);
                     // Returns the other name so the test can check that its contents still read
                     // "keep".
                     return precious;
                 }},
        Obstacle{"ScriptOfAnotherUser",
                 [](const TestApp& app, const std::string& script) {
                     app.root.Write("program/bin/VDFlash.bat", "keep");
                     EXPECT_EQ(::chown(script.c_str(), kNobody, kNobody), 0) << "needs root";
                     return script;
                 }}),
    [](const ::testing::TestParamInfo<Obstacle>& row) { return std::string(row.param.name); });

TEST_F(UpdateRun, AStickyBinThatOthersCanWriteTakesTheUsersOwnScript)
{
    fs::create_directories(test.BinDir());
    ::chmod(test.BinDir().c_str(), 01777); // others cannot rename or remove what is ours
    Update({IDYES, IDYES});
    // With the sticky bit in 01777, bin is still writable by others, yet the run goes ahead and
    // starts the script.
    EXPECT_EQ(test.scripts->starts.size(), 1U);
}

TEST_F(UpdateRun, ASymbolicLinkIsNotFollowed)
{
    fs::create_directories(test.BinDir());
    const std::string precious = test.root.Write("precious.txt", "keep");
    // The script path is a symbolic link to precious; the test checks only that precious keeps its
    // contents.
    fs::create_symlink(precious, script);
    Update({IDYES, IDYES});
    EXPECT_EQ(ReadFile(precious), "keep");
}

TEST_F(UpdateRun, AScriptHeldByAnotherProgramCannotBeCreated)
{
    const std::string path = test.root.Write("program/bin/VDFlash.bat", "theirs");
    // Opened read-only but locked exclusively with flock; the asserts show the dialog reports that
    // it cannot create the script and leaves the other holder's content as it was.
    sys::UniqueFd holder(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(holder.Get(), LOCK_EX), 0);
    Update({IDYES, IDYES});
    EXPECT_EQ(Boxes().back().text.Str(), "Cannot create the Vandrel update file");
    EXPECT_EQ(ReadFile(path), "theirs");
}

// Two windows of the program for one folder: while one run's script runs, the other can
// neither rewrite it nor run one of its own, and after the run both go on as usual.
TEST_F(UpdateRun, TheScriptOfARunInProgressIsHeldAgainstEveryOtherWriter)
{
    const std::string written = UpdateScriptBytes("Vandrel4 Network", "VD4-NW", 3, 57600).Str();
    CUpdaterDlg second;
    DialogDriver secondDriver{second};
    bool secondTried = false;
    // The runner calls this while the first run's script is running, so the second window acts in
    // the middle of that run.
    test.scripts->whileRunning = [&] {
        // std::exchange sets secondTried and returns its old value, so only the first call does
        // the work and any later call returns at once.
        if (std::exchange(secondTried, true))
            return; // a run that the second window started after all
        ASSERT_TRUE(second.Create());
        secondDriver.Show();
        secondDriver.Click(1000); // Vandrel3 Plus
        test.boxes->answers.assign({IDYES, IDYES});
        secondDriver.Click(IDC_UPDATE);

        sys::UniqueFd otherWriter(::open(script.c_str(), O_RDWR | O_CLOEXEC));
        ASSERT_TRUE(otherWriter.IsOpen());
        // LOCK_NB makes the attempt fail at once rather than block, which shows the first run
        // still holds its lock on the script.
        EXPECT_NE(::flock(otherWriter.Get(), LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(ReadFile(script), written); // the interpreter still reads it
    };
    Update({IDYES, IDYES});

    // Boxes 0 and 1 are the first window's confirmations and 2 and 3 the second window's; 4 is the
    // second window's failure and 5 the first run's notice.
    ASSERT_EQ(Boxes().size(), 6U);
    EXPECT_EQ(Boxes()[4].text.Str(), "Cannot create the Vandrel update file");
    EXPECT_EQ(Boxes()[5].text.Str(), CompletionNoticeText().Str());
    ASSERT_EQ(test.scripts->starts.size(), 1U);
    EXPECT_EQ(test.scripts->starts[0].scriptBytes, written);
    EXPECT_FALSE(fs::exists(script));

    // Cleared so that the second window's retry does not enter the hook again.
    test.scripts->whileRunning = nullptr;
    test.boxes->answers.assign({IDYES, IDYES});
    secondDriver.Click(IDC_UPDATE);
    ASSERT_EQ(test.scripts->starts.size(), 2U);
    // The retried run writes the second window's own model into the script.
    EXPECT_EQ(test.scripts->starts[1].scriptBytes, UpdateScriptBytes("Vandrel3 Plus", "VD3-Plus", 3, 57600).Str());
    EXPECT_EQ(Boxes().back().text.Str(), CompletionNoticeText().Str());
    EXPECT_FALSE(fs::exists(script));
}

TEST_F(UpdateRun, AFailedStartIsReportedWhileHiddenAndTheRunEndsAsUsual)
{
    // failWith makes the recording runner report a failed start with this code, which appears in
    // the box text as "Error code = 2".
    test.scripts->failWith = 2;
    Update({IDYES, IDYES});
    ASSERT_EQ(Boxes().size(), 4U);
    EXPECT_EQ(Boxes()[2].text.Str(), "Unable to update the Vandrel interface\nError code = 2");
    EXPECT_EQ(Boxes()[2].caption.Str(), "VDFlash");
    EXPECT_EQ(Boxes()[2].style, MB_OK | MB_ICONEXCLAMATION);
    // The error box is shown while the main window is still hidden, and no wait is recorded
    // because nothing started.
    EXPECT_FALSE(test.boxes->mainWindowVisible[2]);
    EXPECT_EQ(test.scripts->waits, 0);
    EXPECT_EQ(Boxes()[3].text.Str(), CompletionNoticeText().Str());
    EXPECT_FALSE(fs::exists(script));
    EXPECT_EQ(sys::CurrentDirectory(), startDirectory);
    EXPECT_TRUE(driver.Window()->isVisible());
}

TEST_F(UpdateRun, AFailedDeleteIsReportedAndTheNoticeIsNotShown)
{
    test.scripts->whileRunning = [this] {
        // Swapping the script for a folder that is not empty while it runs makes the later delete
        // fail.
        fs::remove(script);
        fs::create_directories(script + "/inside"); // a folder that cannot be deleted as a file
    };
    Update({IDYES, IDYES});
    ASSERT_EQ(Boxes().size(), 3U);
    EXPECT_EQ(Boxes()[2].text.Str(), "An unknown error occurred while accessing an unnamed file.");
    EXPECT_EQ(Boxes()[2].style, MB_OK | MB_ICONHAND);
    // After a failed delete the working directory stays bin and no notice follows; TearDown
    // restores the directory afterwards.
    EXPECT_EQ(fs::path(sys::CurrentDirectory()), fs::canonical(test.BinDir())); // not restored
    EXPECT_TRUE(driver.Window()->isVisible());
}

TEST_F(UpdateRun, NoBaudCheckedDoesNothing)
{
    // Passing 0 to CheckRadioButton unchecks the whole baud group, so Update does nothing, not
    // even show the first confirmation.
    dialog.CheckRadioButton(IDC_BAUD_9600, IDC_BAUD_115200, 0);
    Update({IDYES, IDYES});
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Stored("Baud"), -1);
}

TEST_F(UpdateRun, TheSecondModelSaysItsModelName)
{
    // 1001 selects another model; the caption, the second box and the script all follow the model
    // that is chosen.
    driver.Click(1001);
    Update({IDYES, IDYES});
    EXPECT_EQ(Boxes()[0].caption.Str(), "Vandrel3 Network Update");
    EXPECT_NE(Boxes()[1].text.Str().find("for a Vandrel3 Network."), std::string::npos);
    EXPECT_NE(test.scripts->starts[0].scriptBytes.find("VD3-NW.bin  -v  -s 3:57600"), std::string::npos);
}

} // namespace
