/*
 * Drives ConsoleWindow with batch scripts whose commands are shell scripts written into a
 * temporary folder. Each test makes that folder current, so scripts find their tools there. The
 * window's questions go to RecordingPrompts, whose log keeps each question's callback for the test
 * to answer. Checks cover screen rows, exit status, keys, the close question, stray processes,
 * copy and save, and names for screen readers.
 */
#include "console_window.h"
#include "recording_prompts.h"
#include "system/current_directory.h"
#include "temp_dir.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Signal 0 sends nothing; it only tests whether the process can still be signalled.
bool ProcessExists(pid_t pid) { return ::kill(pid, 0) == 0; }

class Console : public ::testing::Test {
protected:
    TempDir bin;
    // Taken when the fixture is built, before SetUp changes folders, so TearDown can go back.
    const std::string startDirectory = sys::CurrentDirectory();
    std::shared_ptr<RecordingPrompts::Log> prompts = std::make_shared<RecordingPrompts::Log>();
    // Optional, so each Run can build a fresh window and TearDown can destroy it first.
    std::optional<ConsoleWindow> window;
    // Set by onFinished with the run's status. Tests that run twice reset it in between.
    std::optional<int> finished;

    void SetUp() override { sys::SetCurrentDirectory(bin.Path().string()); }
    void TearDown() override
    {
        // The window goes first, while its folder is still current.
        window.reset();
        sys::SetCurrentDirectory(startDirectory);
    }

    void Tool(const std::string& name, const std::string& body) const
    {
        // The tool has no .exe suffix, yet scripts call it as clRFU.exe as well as bare, and it
        // still runs.
        const std::string path = bin.Write(name, "#!/bin/sh\n" + body);
        fs::permissions(path, fs::perms::owner_all);
    }

    // recorded: the window's questions go to the recording prompts, else to its dialogs.
    void Run(const std::string& script, bool recorded = true)
    {
        window.emplace("VDFlash.bat", script);
        if (recorded)
            window->SetPrompts(std::make_unique<RecordingPrompts>(prompts));
        window->onFinished = [this](int code) { finished = code; };
        window->show();
        window->Start();
    }

    std::vector<std::string> Lines() const { return window->Screen().Lines(); }
    // Whether the screen shows text, wherever rows break it.
    bool Shows(const std::string& text) const
    {
        std::string rows;
        for (const std::string& row : Lines())
            rows += row;
        // Rows are joined with nothing between them, so text split at a row's end matches. So do
        // texts that span separate lines, as at 1061.
        return rows.find(text) != std::string::npos;
    }
    bool WaitForPause() const
    {
        // True only when a key is awaited. A script that ends first, or ten seconds passing, fails
        // it.
        return QTest::qWaitFor([this] { return window->IsWaitingForKey() || finished; }, 10000) && !finished;
    }
    bool WaitForEnd() const
    {
        return QTest::qWaitFor([this] { return finished.has_value(); }, 10000);
    }
    bool WaitForText(const std::string& text) const
    {
        return QTest::qWaitFor([&] { return Shows(text); }, 10000);
    }
};

TEST_F(Console, TheBannerShowsAndPauseWaitsForAKey)
{
    Run("echo off\r\ncls\r\necho.\r\necho Vandrel4 Network Firmware Update\r\necho   Serial port = COM3\r\n"
        "echo   Baud rate   = 57600\r\necho.\r\npause\r\n");
    ASSERT_TRUE(WaitForPause());
    // cls leaves only what follows it. The pause prompt's trailing space stays in its row.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"", "Vandrel4 Network Firmware Update", "  Serial port = COM3",
                                                 "  Baud rate   = 57600", "", "Press any key to continue . . . "}));
    // The key is handled during the click, so finished is checked without waiting.
    QTest::keyClick(&*window, Qt::Key_Space);
    ASSERT_TRUE(finished.has_value());
    EXPECT_EQ(*finished, 0);
}

TEST_F(Console, AnExternalCommandRunsLiveOnATerminalAndTheScriptGoesOn)
{
    // The tool reports whether its standard output is a terminal, then draws a progress line that
    // a carriage return overwrites.
    Tool("clRFU", "[ -t 1 ] && echo on-a-terminal\necho \"args: $*\"\nprintf 'progress  10%%\\rprogress 100%%\\n'\n"
                  "echo cwd=$(pwd)\n");
    Run("@echo off\r\nclRFU.exe   VD4-NW.bin  -v  -s 3:57600\r\necho after\r\npause\r\n");
    ASSERT_TRUE(WaitForPause());
    const std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 6U);
    EXPECT_EQ(lines[0], "on-a-terminal");
    EXPECT_EQ(lines[1], "args: VD4-NW.bin -v -s 3:57600");
    EXPECT_EQ(lines[2], "progress 100%"); // the carriage return overwrote the line
    // Drops "cwd=" and compares with the canonical folder, since the temporary path may pass
    // through a link.
    EXPECT_EQ(fs::path(lines[3].substr(4)), fs::canonical(bin.Path()));
    EXPECT_EQ(lines[4], "after");
}

TEST_F(Console, AMissingCommandIsReportedAndTheScriptGoesOn)
{
    Run("@echo off\r\nclRFU.exe VD4-NW.bin\r\necho still here\r\n");
    ASSERT_TRUE(WaitForEnd());
    // The last, empty row is where output would continue.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"'clRFU.exe' is not recognized as an internal or external command,",
                                                 "operable program or batch file.", "still here", ""}));
}

TEST_F(Console, ACommandThatOthersCouldHavePlantedIsNotRun)
{
    Tool("clRFU", "touch ran\n");
    // Adding write access for others is enough to have the tool refused.
    fs::permissions(bin.Path() / "clRFU", fs::perms::others_write, fs::perm_options::add);
    Run("@clRFU.exe VD4-NW.bin\r\n");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(*finished, ScriptInterpreter::kNotRunnable);
    EXPECT_TRUE(Shows("clRFU' was not run: it belongs to another user, or others can write to it."));
    // No "ran" file means the tool never started.
    EXPECT_FALSE(fs::exists(bin.Path() / "ran"));
}

TEST_F(Console, EchoOnShowsEachLineAfterThePrompt)
{
    Run("echo hello\r\n@echo quiet\r\n");
    ASSERT_TRUE(WaitForEnd());
    // With echo on, each line is shown after the current folder and ">". Lines starting with @
    // show only their output.
    const std::string prompt = sys::CurrentDirectory() + ">";
    EXPECT_EQ(Lines(), (std::vector<std::string>{"", prompt + "echo hello", "hello", "quiet", ""}));
}

TEST_F(Console, LinesOfNothingButAtSignsAndBlanksDoNothing)
{
    // Lines of only at signs and blanks print nothing and leave the status at 0.
    Run("@ \r\n@\r\n @\t\r\n@echo off\r\necho done\r\n");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(*finished, 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"done", ""}));
}

TEST_F(Console, AScriptThatRunsThroughEndsWithTheStatusOfItsLastCommand)
{
    Run("@echo off\r\nsh -c \"exit 3\"\r\necho after\r\n");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(*finished, 3);
    // Reset so that the next WaitForEnd waits for the second run's status.
    finished.reset();
    Run("@echo off\r\nsh -c \"exit 3\"\r\nno-such-command\r\n");
    ASSERT_TRUE(WaitForEnd());
    // The status is the last command's: a missing command replaces the 3.
    EXPECT_EQ(*finished, ScriptInterpreter::kNotFound);
}

TEST_F(Console, LongOutputWrapsAtTheWindowsWidthAndTheViewShowsTheScreen)
{
    // 300 times ten digits is 3,000. At 80 columns that is 37 full rows and 40 digits left over.
    // The progress line takes row 38 and the pause prompt row 39, 40 rows in all.
    Tool("talk", "i=0\nwhile [ $i -lt 300 ]; do printf '0123456789'; i=$((i+1)); done\n"
                 "printf '\\nWriting  10%%\\rWriting 100%%\\r\\n'\n");
    Run("@talk\r\n@pause\r\n");
    ASSERT_TRUE(WaitForPause());
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 40U); // 3,000 digits fill 37 rows and half of one more
    for (int row = 0; row < 37; ++row)
        ASSERT_EQ(lines[row], "01234567890123456789012345678901234567890123456789012345678901234567890123456789");
    EXPECT_EQ(lines[37], "0123456789012345678901234567890123456789");
    EXPECT_EQ(lines[38], "Writing 100%");
    // The view shows the same text as the screen model.
    EXPECT_EQ(window->View().toPlainText().toStdString(), window->Screen().Text());
}

TEST_F(Console, KeysTypedWhileACommandRunsReachItWithoutShowing)
{
    // The tool draws half a progress line, then waits on standard input for an answer.
    Tool("ask", "printf 'Writing  50%%\\r'\nread answer\nprintf \"Writing 100%%\\r\\ngot %s\\n\" \"$answer\"\n");
    Run("@ask\r\n@pause\r\n");
    ASSERT_TRUE(WaitForText("Writing  50%"));
    // "yes", Escape, Backspace and Return are sent. The tool reads exactly "yes", and none of the
    // keys appear among the rows.
    QTest::keyClicks(&*window, "yes");
    QTest::keyClick(&*window, Qt::Key_Escape);
    QTest::keyClick(&*window, Qt::Key_Backspace);
    QTest::keyClick(&*window, Qt::Key_Return);
    ASSERT_TRUE(WaitForPause());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Writing 100%", "got yes", "Press any key to continue . . . "}));
}

TEST_F(Console, CtrlCInterruptsTheCommandAndTheScriptGoesOn)
{
    Tool("clRFU", "trap 'echo stopped; exit 8' INT\necho ready\nwhile :; do sleep 1; done\n");
    Run("@clRFU\r\n@echo after\r\n");
    ASSERT_TRUE(WaitForText("ready"));
    // The tool's trap prints "stopped" and exits with 8. The run ends with that 8, even though
    // "echo after" runs next.
    QTest::keyClick(&*window, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(*finished, 8);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"ready", "stopped", "after", ""}));
}

// answers: whether the key should end the pause.
struct KeyCase {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool answers;
};

// Lets gtest show a case by its what text.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.what; }

class PauseKey : public Console, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PauseKey, OnlyAKeyThatTypesAnswersPause)
{
    Run("@pause\r\n");
    ASSERT_TRUE(WaitForPause());
    // finished is set only when the pause took the key.
    QTest::keyClick(&*window, GetParam().key, GetParam().modifiers);
    EXPECT_EQ(finished.has_value(), GetParam().answers);
}

// Keys that type, Enter and Esc included, answer the pause. Modifiers alone, Caps Lock, F1 and
// Ctrl combinations do not.
INSTANTIATE_TEST_SUITE_P(
    Keys, PauseKey,
    ::testing::Values(KeyCase{"a letter", Qt::Key_A, Qt::NoModifier, true},
                      KeyCase{"a capital", Qt::Key_A, Qt::ShiftModifier, true},
                      KeyCase{"Space", Qt::Key_Space, Qt::NoModifier, true},
                      KeyCase{"Enter", Qt::Key_Return, Qt::NoModifier, true},
                      KeyCase{"Esc", Qt::Key_Escape, Qt::NoModifier, true},
                      KeyCase{"Ctrl alone", Qt::Key_Control, Qt::ControlModifier, false},
                      KeyCase{"Shift alone", Qt::Key_Shift, Qt::ShiftModifier, false},
                      KeyCase{"Alt alone", Qt::Key_Alt, Qt::AltModifier, false},
                      KeyCase{"Caps Lock", Qt::Key_CapsLock, Qt::NoModifier, false},
                      KeyCase{"Ctrl+C", Qt::Key_C, Qt::ControlModifier, false},
                      KeyCase{"Ctrl+Shift+C", Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, false},
                      KeyCase{"F1", Qt::Key_F1, Qt::NoModifier, false}));

TEST_F(Console, ClosingWhileACommandRunsAsksFirstAndStopsItOnlyWhenTheUserSaysSo)
{
    // The tool records its own pid and a background sleep's pid, then waits, so it runs until
    // stopped.
    Tool("clRFU", "echo $$ > leader.pid\nsleep 60 &\necho $! > helper.pid\nwait\n");
    Run("echo off\r\nclRFU.exe\r\npause\r\n");
    // Waits until helper.pid has content. leader.pid is written before it, so both pids are
    // readable.
    ASSERT_TRUE(QTest::qWaitFor([this] { return fs::exists(bin.Path() / "helper.pid") && fs::file_size(bin.Path() / "helper.pid") > 0; }, 10000));
    const pid_t leader = std::stoi(ReadFile(bin / "leader.pid"));
    const pid_t helper = std::stoi(ReadFile(bin / "helper.pid"));

    window->close();
    // A second close while the question is open asks nothing more.
    window->close(); // one question at a time
    ASSERT_EQ(prompts->stopQuestions.size(), 1U);
    EXPECT_TRUE(window->isVisible());
    // Answering no leaves the command and its background child running.
    prompts->stopQuestions[0](false); // keep running
    EXPECT_FALSE(finished.has_value());
    EXPECT_TRUE(window->IsRunningCommand());
    EXPECT_TRUE(ProcessExists(helper));

    window->close();
    ASSERT_EQ(prompts->stopQuestions.size(), 2U);
    // Answering yes ends the run at once with kClosedStatus and hides the window.
    prompts->stopQuestions[1](true);
    ASSERT_TRUE(finished.has_value());
    EXPECT_EQ(*finished, ConsoleWindow::kClosedStatus);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->IsRunningCommand());
    EXPECT_FALSE(ProcessExists(leader));
    // The background child may take longer to go, so it gets two seconds.
    EXPECT_TRUE(QTest::qWaitFor([helper] { return !ProcessExists(helper); }, 2000));
}

// A command that starts a process in a session of its own, which starts one more, and
// ends when both have run: they are strays that no process group holds.
TEST_F(Console, ProcessesThatLeftTheCommandsGroupEndWithTheRun)
{
    // Writes the stray pids under a temporary name and then renames it, so the tool's loop never
    // sees a half-written file.
    Tool("detach", "setsid sh -c 'sleep 52 & echo $$ $! >stray.new; mv stray.new stray.pid; wait' "
                   "</dev/null >/dev/null 2>&1 &\nwhile [ ! -e stray.pid ]; do sleep 0.01; done\n");
    Tool("hold", "echo holding\nsleep 60\n");
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed while a command runs" : "ran through");
        // Removed so that this round's tool waits for its own stray.pid.
        fs::remove(bin.Path() / "stray.pid");
        finished.reset();
        Run(closed ? "@detach\r\n@hold\r\n" : "@detach\r\n");
        if (closed) {
            ASSERT_TRUE(WaitForText("holding"));
            window->close();
            ASSERT_FALSE(prompts->stopQuestions.empty());
            // back() answers the question from this round.
            prompts->stopQuestions.back()(true);
        }
        ASSERT_TRUE(WaitForEnd());
        std::istringstream pids(ReadFile(bin / "stray.pid"));
        pid_t stray = 0, strayChild = 0;
        pids >> stray >> strayChild;
        ASSERT_GT(stray, 0);
        ASSERT_GT(strayChild, 0);
        EXPECT_FALSE(ProcessExists(stray));
        EXPECT_FALSE(ProcessExists(strayChild));
        ::kill(stray, SIGKILL); // should the run have left them
        ::kill(strayChild, SIGKILL);
    }
}

// The question no longer holds once the update has ended: the device boots what it wrote.
TEST_F(Console, TheCloseQuestionGoesAwayWhenTheCommandEnds)
{
    Tool("clRFU", "echo writing\nwhile [ ! -e written ]; do sleep 0.01; done\necho written\n");
    // Not recorded: the window asks with a real QMessageBox.
    Run("@clRFU\r\n@pause\r\n", false);
    ASSERT_TRUE(WaitForText("writing"));
    window->close();
    // QPointer turns null if the box is deleted, so the later checks stay valid either way.
    const QPointer<QMessageBox> question = window->findChild<QMessageBox*>();
    ASSERT_FALSE(question.isNull());
    EXPECT_TRUE(question->isVisible());

    // Creating "written" lets the tool finish.
    bin.Write("written", "");
    ASSERT_TRUE(WaitForPause());
    // Once the command has ended, the box is hidden or gone, and the window stays open.
    EXPECT_TRUE(QTest::qWaitFor([&question] { return question.isNull() || !question->isVisible(); }, 10000));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(finished.has_value());
    EXPECT_TRUE(Shows("writingwrittenPress any key to continue . . . "));
    window->close(); // nothing runs: no question
    ASSERT_TRUE(finished.has_value());
    EXPECT_EQ(*finished, ConsoleWindow::kClosedStatus);
}

// With the recording prompts: the question is withdrawn unanswered, and closing while the
// next command runs asks anew.
TEST_F(Console, AWithdrawnCloseQuestionLeavesTheWindowAsItWas)
{
    // Each call waits for a file named by its argument, so the test decides when each command
    // ends.
    Tool("clRFU", "echo \"writing $1\"\nwhile [ ! -e \"$1\" ]; do sleep 0.01; done\n");
    Run("@clRFU one\r\n@clRFU two\r\n@pause\r\n");
    ASSERT_TRUE(WaitForText("writing one"));
    window->close();
    ASSERT_EQ(prompts->stopQuestions.size(), 1U);
    // The first command ends while its question is still open, so that question is withdrawn.
    bin.Write("one", "");
    ASSERT_TRUE(WaitForText("writing two"));
    EXPECT_EQ(prompts->withdrawnQuestions, 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(finished.has_value());

    window->close();
    ASSERT_EQ(prompts->stopQuestions.size(), 2U);
    prompts->stopQuestions[1](true);
    ASSERT_TRUE(finished.has_value());
    EXPECT_EQ(*finished, ConsoleWindow::kClosedStatus);
}

TEST_F(Console, ClosingWhenNothingRunsIsImmediate)
{
    Run("@echo off\r\necho done\r\npause\r\n");
    ASSERT_TRUE(WaitForPause());
    window->close();
    // Nothing runs, so nothing is asked.
    EXPECT_TRUE(prompts->stopQuestions.empty());
    ASSERT_TRUE(finished.has_value());
    EXPECT_EQ(*finished, ConsoleWindow::kClosedStatus);
}

TEST_F(Console, TheOutputCanBeCopiedAndSaved)
{
    Run("@echo off\r\necho first line\r\necho second line\r\npause\r\n");
    ASSERT_TRUE(WaitForPause());
    // Copy stays disabled until something is selected.
    EXPECT_FALSE(window->CopyAction().isEnabled());
    window->SelectAllAction().trigger();
    ASSERT_TRUE(window->CopyAction().isEnabled());
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&*window, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const std::string all = "first line\nsecond line\nPress any key to continue . . . ";
    // The selection comes back with paragraph separators between rows, turned into newlines here
    // to compare.
    EXPECT_EQ(QGuiApplication::clipboard()->text().replace(QChar::ParagraphSeparator, QLatin1Char('\n')).toStdString(), all);
    // Ctrl+C with text selected copies, and neither answers the pause.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&*window, Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(QGuiApplication::clipboard()->text().isEmpty());
    EXPECT_TRUE(window->IsWaitingForKey());

    window->SaveOutputAction().trigger();
    ASSERT_EQ(prompts->fileQuestions.size(), 1U);
    // Answering the file question saves at once. The saved text ends with a newline after the
    // pause row.
    prompts->fileQuestions[0](bin / "saved.txt");
    EXPECT_EQ(ReadFile(bin / "saved.txt"), all + "\n");
    window->SaveOutputAction().trigger();
    // A path in a missing folder fails, and the reason goes to the prompts' failures.
    prompts->fileQuestions[1](bin / "missing/saved.txt");
    ASSERT_EQ(prompts->failures.size(), 1U);
    EXPECT_EQ(prompts->failures[0], "The output could not be saved to " + bin / "missing/saved.txt" + ":\nNo such file or directory");
}

TEST_F(Console, TheWindowAndItsTextHaveNamesForScreenReaders)
{
    Run("@pause\r\n");
    QAccessibleInterface* windowName = QAccessible::queryAccessibleInterface(&*window);
    QAccessibleInterface* viewName = QAccessible::queryAccessibleInterface(&window->View());
    ASSERT_NE(windowName, nullptr);
    ASSERT_NE(viewName, nullptr);
    // The window's name carries the script name given to it in Run.
    EXPECT_EQ(windowName->text(QAccessible::Name).toStdString(), "Console: VDFlash.bat");
    EXPECT_EQ(viewName->text(QAccessible::Name).toStdString(), "Console output");
}

} // namespace
