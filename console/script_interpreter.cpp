/*
 * Runs the parsed steps in order until one must wait: a pause waits for AnswerPause, and an
 * external command runs on its own pseudo-terminal until a 20 ms timer sees it reaped. Advance is
 * the one driver, and Start, CheckCommand and AnswerPause each call it to go on from m_next.
 * Command output is read when a socket notifier reports the terminal readable and is fed into the
 * shared TerminalScreen, with m_changed after each batch. Both the script's end and Stop end every
 * remaining descendant, but only the end reports through m_finished.
 */
#include "script_interpreter.h"

#include "command_lookup.h"
#include "system/current_directory.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace {

std::string NotRecognized(const std::string& name)
{
    return "'" + name + "' is not recognized as an internal or external command,\noperable program or batch file.\n";
}

std::string Untrusted(const std::string& path)
{
    return "'" + path + "' was not run: it belongs to another user, or others can write to it.\n";
}

} // namespace

ScriptInterpreter::ScriptInterpreter(const std::string& script, TerminalScreen& screen, int columns, int rows,
                                     std::function<void()> changed, std::function<void(int status)> finished)
    : m_steps(ParseScript(script)), m_screen(screen), m_columns(columns), m_rows(rows), m_changed(std::move(changed)),
      m_finished(std::move(finished))
{
    // Polls for the command's exit; the timer runs only while a command is running.
    m_reaper.setInterval(20);
    QObject::connect(&m_reaper, &QTimer::timeout, &m_reaper, [this] { CheckCommand(); });
}

// Ends the command and its descendants while the members they use still exist.
ScriptInterpreter::~ScriptInterpreter() { Stop(); }

void ScriptInterpreter::Start() { Advance(); }

void ScriptInterpreter::Advance()
{
    // A false RunStep means the script waits; m_next has already moved past that step, so the next
    // Advance resumes after it.
    while (!m_stopped && m_next < m_steps.size())
        if (!RunStep(m_steps[m_next++]))
            return;
    // Setting m_stopped here makes any later Advance do nothing, and a Stop before this point
    // means m_finished is never called.
    if (!m_stopped) {
        m_stopped = true;
        m_descendants.EndAll();
        m_finished(m_status);
    }
}

bool ScriptInterpreter::RunStep(const ScriptStep& step)
{
    // Nothing steps (blank and rem lines) are never echoed, nor is a line that began with '@'.
    if (m_echo && step.echoed && step.kind != ScriptStep::Kind::Nothing)
        Print("\n" + sys::CurrentDirectory() + ">" + step.line + "\n");
    switch (step.kind) {
    case ScriptStep::Kind::Nothing: return true;
    case ScriptStep::Kind::EchoOff: m_echo = false; return true;
    case ScriptStep::Kind::EchoOn: m_echo = true; return true;
    case ScriptStep::Kind::EchoState: Print(m_echo ? "ECHO is on.\n" : "ECHO is off.\n"); return true;
    case ScriptStep::Kind::Print: Print(step.text + "\n"); return true;
    case ScriptStep::Kind::Clear:
        m_screen.Clear();
        m_changed();
        return true;
    case ScriptStep::Kind::Pause:
        Print("Press any key to continue . . . ");
        m_paused = true;
        return false;
    // True from StartCommand means a command now runs and the script waits; false means the error
    // is printed and m_status set, so the script goes on.
    case ScriptStep::Kind::Run: return !StartCommand(step);
    }
    return true;
}

bool ScriptInterpreter::StartCommand(const ScriptStep& step)
{
    // An unset PATH is searched as empty.
    const char* path = std::getenv("PATH");
    const FoundCommand found = FindCommand(step.words.front(), sys::CurrentDirectory(), path ? path : "");
    if (found.result != FoundCommand::Result::Found) {
        const bool notFound = found.result == FoundCommand::Result::NotFound;
        Print(notFound ? NotRecognized(step.words.front()) : Untrusted(found.path));
        m_status = notFound ? kNotFound : kNotRunnable;
        return false;
    }
    int error = 0;
    // The first word names the program, and the remaining words are its arguments; the terminal
    // gets the screen's size.
    sys::PtyChild child = sys::PtyChild::Start(found.path, {step.words.begin() + 1, step.words.end()}, m_columns,
                                               m_rows, error);
    if (error != 0) {
        // These errors mean the file exists but cannot be executed; any other error counts as not
        // found.
        const bool denied = error == EACCES || error == ENOEXEC;
        Print(denied ? "Access is denied.\n" : NotRecognized(step.words.front()));
        m_status = denied ? kNotRunnable : kNotFound;
        return false;
    }
    m_child = std::move(child);
    // Once a read sees the end of the output, the notifier is disabled so that it does not keep
    // firing on a closed terminal.
    m_output = std::make_unique<QSocketNotifier>(m_child->Master(), QSocketNotifier::Read);
    QObject::connect(m_output.get(), &QSocketNotifier::activated, m_output.get(), [this] {
        bool ended = false;
        ReadOutput(ended);
        if (ended)
            m_output->setEnabled(false);
    });
    // Reaping starts only after m_output exists, because CheckCommand reads it.
    m_reaper.start();
    return true;
}

std::size_t ScriptInterpreter::ReadOutput(bool& ended)
{
    // Takes what the terminal has now, up to a bound that keeps the window answering.
    char buffer[16384];
    std::size_t taken = 0;
    // At most four buffers (64 KiB) per call; the notifier fires again for the rest.
    while (taken < 4 * sizeof buffer) {
        const ssize_t got = ::read(m_child->Master(), buffer, sizeof buffer);
        if (got <= 0) {
            // Every writer has closed the terminal (EIO) or it was hung up: no more output.
            ended = got == 0 || (errno != EAGAIN && errno != EINTR);
            break;
        }
        m_screen.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
        taken += static_cast<std::size_t>(got);
    }
    // One change notice per batch rather than per read.
    if (taken > 0)
        m_changed();
    return taken;
}

void ScriptInterpreter::CheckCommand()
{
    if (!m_child)
        return;
    const std::optional<int> status = m_child->TryReap();
    if (!status)
        return;
    // Output still queued on the terminal comes before the next line of the script.
    bool ended = !m_output->isEnabled();
    // Drains in rounds of up to 64 KiB until a round takes nothing or sees the end; skipped when
    // the notifier has already seen it.
    while (!ended && ReadOutput(ended) > 0) {
    }
    // The exit status becomes the errorlevel that the script reports if this is its last command.
    m_status = *status;
    m_reaper.stop();
    // The notifier goes before the child whose descriptor it watches.
    m_output.reset();
    m_child.reset();
    // Runs before Advance, so before any next step can print or start a command.
    if (onCommandEnded)
        onCommandEnded();
    Advance();
}

void ScriptInterpreter::Print(std::string_view text)
{
    m_screen.Feed(text);
    m_changed();
}

void ScriptInterpreter::AnswerPause()
{
    // A key with no pause waiting does nothing.
    if (!m_paused)
        return;
    m_paused = false;
    Print("\n");
    Advance();
}

void ScriptInterpreter::SendInput(std::string_view bytes)
{
    // Input with no running command is dropped.
    if (m_child && !bytes.empty())
        (void)!::write(m_child->Master(), bytes.data(), bytes.size());
}

void ScriptInterpreter::Interrupt()
{
    if (m_child)
        m_child->Interrupt();
}

void ScriptInterpreter::Stop()
{
    m_stopped = true;
    m_paused = false;
    m_reaper.stop();
    m_output.reset();
    if (m_child) {
        // Ends the command's whole process group; m_descendants then ends any process that left
        // it.
        m_child->EndGroup();
        m_child.reset();
    }
    m_descendants.EndAll();
}
