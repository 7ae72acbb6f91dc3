// Stop requests on Windows: Ctrl+C, Ctrl+Break and closing the console window
// (SetConsoleCtrlHandler).

#include "port_claim.h"

#include "system/win32_owner.h"

#include <atomic>

namespace flash {

namespace {

std::atomic<bool> g_stopRequested {false};
std::atomic<int> g_exitStatus {kCancelled};
// The system ends a process whose console window was closed five seconds after it told
// it; the update stops within a piece of a frame, and its record takes little.
constexpr DWORD kGraceMs = 4500;

// Set once the update has ended; it lives as long as the process.
const sys::UniqueHandle& Stopped()
{
    static const sys::UniqueHandle event(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    return event;
}

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    g_stopRequested = true;
    // The system ends the process as soon as this returns from a closed window: first let
    // the update stop where the old firmware still boots and write its record, then end
    // with its status.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        ::WaitForSingleObject(Stopped().Get(), kGraceMs);
        ::ExitProcess(static_cast<UINT>(g_exitStatus.load()));
    }
    return TRUE;
}

} // namespace

bool StopRequested() { return g_stopRequested.load(); }

std::function<bool()> CatchStopRequests()
{
    Stopped();
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    return [] { return g_stopRequested.load(); };
}

void StoppedSafely(int exitStatus)
{
    g_exitStatus = exitStatus;
    ::SetEvent(Stopped().Get());
}

} // namespace flash
