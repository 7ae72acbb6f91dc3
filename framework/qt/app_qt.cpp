// The application's entry, message loop and wait cursor on the toolkit.

#include "framework/cwinapp.h"

#include "application_run.h"

#include <QApplication>
#include <QCursor>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

QtMessageHandler g_toolkitMessages = nullptr;

std::string DisplayProblem()
{
    for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"})
        if (const char* display = std::getenv(variable); display && *display)
            return std::string("the display ") + display + " cannot be reached";
    return "no display is set (DISPLAY)";
}

// While the toolkit starts: a window system it cannot reach ends the program with one line
// that says so and a failure status, where the toolkit would abort after many lines.
void ReportNoDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        const CWinApp* app = AfxGetApp();
        std::fprintf(stderr, "%s: cannot show its window: %s\n", app ? app->GetAppName().GetString() : "VDFlash",
                     DisplayProblem().c_str());
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    if (context.category && std::strncmp(context.category, "qt.qpa", 6) == 0)
        return; // what went wrong with the window system: the one line says it
    if (g_toolkitMessages)
        g_toolkitMessages(type, context, message);
}

} // namespace

int CWinApp::Run() { return QApplication::exec(); }

HICON CWinApp::LoadIcon(int id) const { return m_resources.FindIcon(id); }

void CWinApp::BeginWaitCursor()
{
    if (m_waitCursorDepth++ == 0)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void CWinApp::EndWaitCursor()
{
    if (m_waitCursorDepth > 0 && --m_waitCursorDepth == 0)
        QApplication::restoreOverrideCursor();
}

int AfxWinMain(int argc, char** argv)
{
    g_toolkitMessages = qInstallMessageHandler(ReportNoDisplay);
    QApplication toolkit(argc, argv);
    qInstallMessageHandler(g_toolkitMessages);
    return RunTheApplication();
}
