// The application's entry, message loop, icons and wait cursor on Windows.

#include "framework/cwinapp.h"

#include "application_run.h"

int CWinApp::Run()
{
    MSG message {};
    while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}

HICON CWinApp::LoadIcon(int id) const { return ::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id)); }

namespace {

HCURSOR g_cursorBeforeWait = nullptr;

} // namespace

void CWinApp::BeginWaitCursor()
{
    if (m_waitCursorDepth++ == 0)
        g_cursorBeforeWait = ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(32514))); // IDC_WAIT
}

void CWinApp::EndWaitCursor()
{
    if (m_waitCursorDepth > 0 && --m_waitCursorDepth == 0)
        ::SetCursor(g_cursorBeforeWait);
}

// The command line comes from GetCommandLineA (see CurrentAppEnvironment), not from the
// arguments: Windows hands a program its command line as one string.
int AfxWinMain(int, char**)
{
    return RunTheApplication();
}
