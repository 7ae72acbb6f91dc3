#pragma once
// The console host's window: runs one command script, shows what it prints and what its
// commands print, live, and ends the commands it started when it is closed. Closing it
// while a command runs asks first; the question goes away when the command ends first.
// Its text can be selected, copied and saved.

#include "console_prompts.h"
#include "screen_view.h"
#include "script_interpreter.h"
#include "terminal_screen.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class ConsoleWindow final : public QWidget {
public:
    static constexpr int kColumns = 80;
    static constexpr int kRows = 25;
    static constexpr std::size_t kScrollbackRows = 10000;
    // The status when the window was closed before the script ended, as a shell's whose
    // terminal hung up.
    static constexpr int kClosedStatus = 129;

    ConsoleWindow(const std::string& title, const std::string& script);
    ~ConsoleWindow() override;

    // Runs the script from its first line.
    void Start();
    // Called once: with the script's status when it has run through, or kClosedStatus.
    std::function<void(int status)> onFinished;

    void SetPrompts(std::unique_ptr<ConsolePrompts> prompts) { m_prompts = std::move(prompts); }

    const TerminalScreen& Screen() const { return m_screen; }
    QPlainTextEdit& View() { return m_view; }
    bool IsWaitingForKey() const { return m_interpreter.IsWaitingForKey(); }
    bool IsRunningCommand() const { return m_interpreter.IsRunningCommand(); }
    pid_t CommandPid() const { return m_interpreter.CommandPid(); }

    // The actions of the context menu.
    QAction& CopyAction() { return m_copy; }
    QAction& SelectAllAction() { return m_selectAll; }
    QAction& SaveOutputAction() { return m_saveOutput; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowScreen();
    void WithdrawCloseQuestion();
    void ShowMenu(const QPoint& where);
    void SaveOutput();
    void Finish(int status);

    TerminalScreen m_screen;
    QPlainTextEdit m_view;
    ScreenView m_screenView;
    std::unique_ptr<ConsolePrompts> m_prompts;
    QAction m_copy, m_selectAll, m_saveOutput;
    bool m_finished = false;
    bool m_asking = false;
    bool m_closeConfirmed = false;
    ScriptInterpreter m_interpreter; // last: its commands end before the window goes
};
