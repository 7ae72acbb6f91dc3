/*
 * Ties the script interpreter, the terminal screen and the text view together. The interpreter
 * writes into the screen, calls back to redraw it through the screen view, and reports when each
 * command ends and when the script ends. Keys go to the window, which routes them to copying,
 * interrupting, answering a pause or the running command's input. Closing is held back by a
 * question while a command runs.
 */
#include "console_window.h"

#include "console_keys.h"
#include "system/files.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace {

// Writes text to the file at path, made anew; 0, or the error number.
int SaveText(const std::string& path, const std::string& text)
{
    // A missing file is created with mode 0666, less the umask, and an existing file is truncated.
    sys::UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666));
    if (!file.IsOpen())
        return errno;
    if (const sys::IoResult written = sys::WriteAll(file.Get(), text.data(), text.size()); written.error != 0)
        return written.error;
    // Closing explicitly lets an error reported at close be returned as well.
    return file.Close();
}

} // namespace

ConsoleWindow::ConsoleWindow(const std::string& title, const std::string& script)
    : m_screen(kColumns, kScrollbackRows), m_view(this), m_screenView(m_view), m_prompts(MakeWindowPrompts(*this)),
      m_copy(QStringLiteral("&Copy")), m_selectAll(QStringLiteral("Select &All")),
      m_saveOutput(QStringLiteral("&Save Output…")),
      m_interpreter(script, m_screen, kColumns, kRows, [this] { ShowScreen(); }, [this](int status) { Finish(status); })
{
    m_interpreter.onCommandEnded = [this] { WithdrawCloseQuestion(); };
    setWindowTitle(QString::fromLocal8Bit(title.c_str()));
    setAccessibleName(QStringLiteral("Console: ") + windowTitle());
    m_view.setAccessibleName(QStringLiteral("Console output"));
    m_view.setAccessibleDescription(QStringLiteral("What the script and the commands it runs print"));

    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_view.setFont(font);
    m_view.setReadOnly(true);
    m_view.setUndoRedoEnabled(false);
    m_view.setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_view.setFocusPolicy(Qt::NoFocus); // keys go to the window, which passes them on
    m_view.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_view.setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: #c0c0c0; }"));
    m_view.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& where) { ShowMenu(where); });

    m_copy.setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    m_copy.setEnabled(false);
    // Keeps the copy action enabled only while the view has a selection.
    QObject::connect(&m_view, &QPlainTextEdit::copyAvailable, &m_copy, &QAction::setEnabled);
    QObject::connect(&m_copy, &QAction::triggered, &m_view, &QPlainTextEdit::copy);
    QObject::connect(&m_selectAll, &QAction::triggered, &m_view, &QPlainTextEdit::selectAll);
    QObject::connect(&m_saveOutput, &QAction::triggered, this, [this] { SaveOutput(); });

    auto* layout = new QVBoxLayout(this); // owned by this window
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&m_view);
    const QFontMetrics metrics(font);
    // Sized for kColumns letters M and kRows lines, plus fixed margins of 40 and 12 pixels.
    // Example: at 8 pixels per M, the width is 80 × 8 + 40 = 680.
    resize(metrics.horizontalAdvance(QString(kColumns, QLatin1Char('M'))) + 40, metrics.lineSpacing() * kRows + 12);
    setFocusPolicy(Qt::StrongFocus);
}

ConsoleWindow::~ConsoleWindow() = default;

void ConsoleWindow::Start() { m_interpreter.Start(); }

void ConsoleWindow::ShowScreen() { m_screenView.Show(m_screen); }

void ConsoleWindow::keyPressEvent(QKeyEvent* event)
{
    // Copy is tested first, so Ctrl+C with a selection copies rather than interrupts. While the
    // script waits for a key, keys that do not answer the pause are dropped.
    if (IsCopyKey(*event, m_view.textCursor().hasSelection())) {
        m_view.copy();
    } else if (IsInterruptKey(*event)) {
        m_interpreter.Interrupt();
    } else if (m_interpreter.IsWaitingForKey()) {
        if (AnswersPause(*event))
            m_interpreter.AnswerPause();
    } else if (m_interpreter.IsRunningCommand()) {
        const QByteArray bytes = InputBytes(*event);
        // A key without input bytes still goes through, as an empty string.
        m_interpreter.SendInput(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } else {
        QWidget::keyPressEvent(event);
    }
}

void ConsoleWindow::closeEvent(QCloseEvent* event)
{
    // The question is asked only once, however often closing is tried. A stop answer sets
    // m_closeConfirmed and closes again, which then reaches the accept below; a keep answer leaves
    // the window open.
    if (!m_finished && m_interpreter.IsRunningCommand() && !m_closeConfirmed) {
        event->ignore();
        if (!m_asking) {
            m_asking = true;
            m_prompts->AskToStopRunningUpdate([this](bool stop) {
                m_asking = false;
                m_closeConfirmed = stop;
                if (stop)
                    close();
            });
        }
        return;
    }
    event->accept();
    m_interpreter.Stop();
    // Finish does nothing once the script has reported its end, so a window closed after that
    // keeps the script's own status.
    Finish(kClosedStatus);
}

void ConsoleWindow::WithdrawCloseQuestion()
{
    // A command that has ended can no longer be stopped, and the device boots what it
    // wrote: the question no longer holds and goes unanswered.
    if (!m_asking)
        return;
    // Cleared here because the withdrawn question's answer, which would clear it, is never called.
    m_asking = false;
    m_prompts->WithdrawStopQuestion();
}

void ConsoleWindow::ShowMenu(const QPoint& where)
{
    auto* menu = new QMenu(this); // deletes itself on close
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(&m_copy);
    menu->addAction(&m_selectAll);
    menu->addSeparator();
    menu->addAction(&m_saveOutput);
    // The requested point is in viewport coordinates, which is why it is mapped through the
    // viewport.
    menu->popup(m_view.viewport()->mapToGlobal(where));
}

void ConsoleWindow::SaveOutput()
{
    m_prompts->ChooseOutputFile([this](const std::string& path) {
        // The added newline ends the last row. An error is reported together with its system
        // message.
        if (const int error = SaveText(path, m_screen.Text() + "\n"); error != 0)
            m_prompts->ReportSaveFailure("The output could not be saved to " + path + ":\n" + std::strerror(error));
    });
}

void ConsoleWindow::Finish(int status)
{
    // Keeps onFinished to a single call, since both the script's end and the window's closing lead
    // here.
    if (m_finished)
        return;
    m_finished = true;
    if (onFinished)
        onFinished(status);
}
