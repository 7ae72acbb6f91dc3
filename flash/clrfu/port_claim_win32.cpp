// The serial port and the console on Windows: COMn is \\.\COMn opened with no sharing, so
// a port that another program holds is refused; the line is set up through DCB and
// COMMTIMEOUTS and set back as it was when the line goes. Ctrl+C, Ctrl+Break and closing
// the console window are stop requests (SetConsoleCtrlHandler).

#include "port_claim.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>

namespace flash {

namespace {

class CommLine final : public Line {
public:
    CommLine(HANDLE port, const DCB& saved, const COMMTIMEOUTS& savedTimeouts)
        : m_port(port), m_saved(saved), m_savedTimeouts(savedTimeouts)
    {
    }
    ~CommLine() override
    {
        ::FlushFileBuffers(m_port); // what was written goes out before the settings change
        ::SetCommState(m_port, &m_saved);
        ::SetCommTimeouts(m_port, &m_savedTimeouts);
        ::CloseHandle(m_port);
    }
    CommLine(const CommLine&) = delete;
    CommLine& operator=(const CommLine&) = delete;

    bool Write(const std::string& bytes) override
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            DWORD put = 0;
            if (!::WriteFile(m_port, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &put, nullptr))
                return false;
            if (put == 0)
                return false; // the line has not taken a byte within the write time-out
            done += put;
        }
        return true;
    }

    std::string Read(int timeoutMs, bool& failed) override
    {
        failed = false;
        if (!UseReadTimeout(timeoutMs)) {
            failed = true;
            return {};
        }
        char buffer[4096];
        DWORD got = 0;
        if (!::ReadFile(m_port, buffer, sizeof buffer, &got, nullptr)) {
            failed = true;
            return {};
        }
        return std::string(buffer, got);
    }

private:
    // A read returns at once with what has arrived, else waits up to timeoutMs for the
    // first byte and returns with what has arrived by then.
    bool UseReadTimeout(int timeoutMs)
    {
        if (timeoutMs == m_readTimeout)
            return true;
        COMMTIMEOUTS timeouts {};
        timeouts.ReadIntervalTimeout = MAXDWORD;
        timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
        timeouts.ReadTotalTimeoutConstant = timeoutMs > 0 ? static_cast<DWORD>(timeoutMs) : 1;
        timeouts.WriteTotalTimeoutConstant = 5000;
        if (!::SetCommTimeouts(m_port, &timeouts))
            return false;
        m_readTimeout = timeoutMs;
        return true;
    }

    HANDLE m_port;
    DCB m_saved;
    COMMTIMEOUTS m_savedTimeouts;
    int m_readTimeout = -1;
};

std::string Reason(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return "in use by another program";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "no such port";
    default: return "cannot be opened (system error " + std::to_string(error) + ")";
    }
}

std::atomic<bool> g_stopRequested {false};

// Set once the update has ended; it lives as long as the process.
class StoppedEvent {
public:
    StoppedEvent() : m_event(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~StoppedEvent()
    {
        if (m_event)
            ::CloseHandle(m_event);
    }
    StoppedEvent(const StoppedEvent&) = delete;
    StoppedEvent& operator=(const StoppedEvent&) = delete;
    HANDLE Get() const { return m_event; }

private:
    HANDLE m_event;
};

StoppedEvent& Stopped()
{
    static StoppedEvent event;
    return event;
}

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    g_stopRequested = true;
    // The system ends the process as soon as this returns from a closed window: first let
    // the update stop where the old firmware still boots.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        ::WaitForSingleObject(Stopped().Get(), 4500);
    return TRUE;
}

} // namespace

bool IsSupportedRate(int baud)
{
    for (const int rate : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400})
        if (baud == rate)
            return true;
    return false;
}

PortClaim ClaimPort(int port, int baud)
{
    PortClaim claim;
    claim.device = "\\\\.\\COM" + std::to_string(port);
    HANDLE handle = ::CreateFileA(claim.device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        claim.error = Reason(::GetLastError());
        return claim;
    }
    DCB saved {};
    saved.DCBlength = sizeof saved;
    COMMTIMEOUTS savedTimeouts {};
    if (!::GetCommState(handle, &saved) || !::GetCommTimeouts(handle, &savedTimeouts)) {
        ::CloseHandle(handle);
        claim.error = "is not a serial port";
        return claim;
    }
    DCB line = saved;
    line.BaudRate = static_cast<DWORD>(baud);
    line.ByteSize = 8;
    line.Parity = NOPARITY;
    line.StopBits = ONESTOPBIT;
    line.fBinary = TRUE;
    line.fParity = FALSE;
    line.fOutxCtsFlow = FALSE;
    line.fOutxDsrFlow = FALSE;
    line.fDtrControl = DTR_CONTROL_ENABLE;
    line.fDsrSensitivity = FALSE;
    line.fOutX = FALSE;
    line.fInX = FALSE;
    line.fErrorChar = FALSE;
    line.fNull = FALSE;
    line.fRtsControl = RTS_CONTROL_ENABLE;
    line.fAbortOnError = FALSE;
    if (!::SetCommState(handle, &line)) {
        ::CloseHandle(handle);
        claim.error = "does not take the line settings";
        return claim;
    }
    ::PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
    claim.line = std::make_unique<CommLine>(handle, saved, savedTimeouts);
    return claim;
}

std::function<bool()> CatchStopRequests()
{
    Stopped();
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    return [] { return g_stopRequested.load(); };
}

void StoppedSafely() { ::SetEvent(Stopped().Get()); }

} // namespace flash
