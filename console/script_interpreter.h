#pragma once
// Runs a command script line by line onto a terminal screen: built-in lines at once,
// external commands on a pseudo-terminal of their own, whose output shows live; waits at
// "pause" for a key. Its result is the errorlevel: the exit status of the last command.
// When the script ends or is stopped, no process it started is left: not even one that
// left its command's process group.

#include "descendant_reaper.h"
#include "script_steps.h"
#include "system/pty_child.h"
#include "terminal_screen.h"

#include <QSocketNotifier>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ScriptInterpreter {
public:
    static constexpr int kNotFound = 127;   // no such command
    static constexpr int kNotRunnable = 126; // found, but it may not or cannot run

    // changed: the screen has new text; finished: the script has run through, with the
    // exit status of its last command (0 when it ran none).
    ScriptInterpreter(const std::string& script, TerminalScreen& screen, int columns, int rows,
                      std::function<void()> changed, std::function<void(int status)> finished);
    ~ScriptInterpreter();

    // Called when a command has ended by itself, before the script goes on.
    std::function<void()> onCommandEnded;

    // Runs the script from its first line, up to its first wait.
    void Start();

    bool IsWaitingForKey() const { return m_paused; }
    bool IsRunningCommand() const { return m_child.has_value(); }
    pid_t CommandPid() const { return m_child ? m_child->Pid() : -1; }

    void AnswerPause();
    // Typed input for the running command.
    void SendInput(std::string_view bytes);
    // Ctrl+C: interrupts the running command's process group; the script goes on.
    void Interrupt();
    // Ends the running command and everything it started; the script goes no further.
    void Stop();

private:
    void Advance();
    bool RunStep(const ScriptStep& step); // false when the script must wait
    bool StartCommand(const ScriptStep& step);
    std::size_t ReadOutput(bool& ended); // the bytes taken; ended: no more will come
    void CheckCommand();
    void Print(std::string_view text);

    std::vector<ScriptStep> m_steps;
    TerminalScreen& m_screen;
    int m_columns, m_rows;
    std::function<void()> m_changed;
    std::function<void(int)> m_finished;
    std::size_t m_next = 0;
    bool m_echo = true;
    bool m_paused = false;
    bool m_stopped = false;
    int m_status = 0;
    DescendantReaper m_descendants; // before the commands, which are its descendants
    std::optional<sys::PtyChild> m_child;
    std::unique_ptr<QSocketNotifier> m_output;
    QTimer m_reaper;
};
