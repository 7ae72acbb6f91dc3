// The serial port on Windows: COMn is \\.\COMn opened with no sharing, so a port that
// another program holds is refused; the line is set up through DCB and COMMTIMEOUTS and
// set back as it was when the line goes.

#include "port_claim.h"
#include "stop_requests_win32.h"

#include "system/win32_owner.h"

namespace flash {

namespace {

constexpr DWORD kWriteTimeoutMs = 5000;
// After a stop request, what is still queued for the line is given this long to go out
// (a restart request after the commit), then dropped: the device gives up a frame cut
// off, and the run's record must be written before the system ends a closed console's
// process.
constexpr DWORD kDrainAfterStopMs = 500;

// Overlapped I/O: a read returns as soon as bytes have arrived, which a read with
// COMMTIMEOUTS alone does not do everywhere (Wine waits out the whole time-out).
class CommLine final : public Line {
public:
    CommLine(sys::UniqueHandle port, const DCB& saved, const COMMTIMEOUTS& savedTimeouts)
        : m_port(std::move(port)), m_saved(saved), m_savedTimeouts(savedTimeouts),
          m_event(::CreateEventA(nullptr, TRUE, FALSE, nullptr))
    {
        // Reads take what has arrived and return at once; writes give up after five
        // seconds in which the line took nothing.
        COMMTIMEOUTS timeouts {};
        timeouts.ReadIntervalTimeout = MAXDWORD;
        timeouts.WriteTotalTimeoutConstant = kWriteTimeoutMs;
        m_usable = m_event.IsSet() && ::SetCommTimeouts(Port(), &timeouts) && ::SetCommMask(Port(), EV_RXCHAR);
    }
    ~CommLine() override
    {
        if (StopRequested())
            DrainBriefly();
        else
            ::FlushFileBuffers(Port()); // what was written goes out before the settings change
        ::SetCommState(Port(), &m_saved);
        ::SetCommTimeouts(Port(), &m_savedTimeouts);
    }
    CommLine(const CommLine&) = delete;
    CommLine& operator=(const CommLine&) = delete;

    bool Usable() const { return m_usable; }

    bool Write(const std::string& bytes) override
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            DWORD put = 0;
            if (!Complete(::WriteFile(Port(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), nullptr,
                                      Overlapped()),
                          put, kWriteTimeoutMs) ||
                put == 0)
                return false; // failed, or the line took nothing within the write time-out
            done += put;
        }
        return true;
    }

    std::string Read(int timeoutMs, bool& failed) override
    {
        failed = false;
        const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(timeoutMs > 0 ? timeoutMs : 0);
        for (;;) {
            const ULONGLONG now = ::GetTickCount64();
            const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
            char buffer[4096];
            DWORD got = 0;
            if (!Complete(::ReadFile(Port(), buffer, sizeof buffer, nullptr, Overlapped()), got, left)) {
                failed = true;
                return {};
            }
            if (got > 0)
                return std::string(buffer, got);
            if (left == 0 || !WaitForBytes(left)) {
                failed = !m_usable;
                return {};
            }
        }
    }

private:
    void DrainBriefly()
    {
        const ULONGLONG until = ::GetTickCount64() + kDrainAfterStopMs;
        COMSTAT status {};
        DWORD errors = 0;
        while (::ClearCommError(Port(), &errors, &status) && status.cbOutQue > 0 && ::GetTickCount64() < until)
            ::Sleep(10);
        ::PurgeComm(Port(), PURGE_TXABORT | PURGE_TXCLEAR);
    }

    OVERLAPPED* Overlapped()
    {
        m_overlapped = OVERLAPPED {};
        m_overlapped.hEvent = m_event.Get();
        ::ResetEvent(m_event.Get());
        return &m_overlapped;
    }

    // The result of an overlapped call, waited for waitMs at most; what was transferred by
    // then (nothing, if the call had to be cancelled). Waits are bounded here because not
    // every system keeps to the time-outs of COMMTIMEOUTS.
    bool Complete(BOOL started, DWORD& transferred, DWORD waitMs)
    {
        if (!started && ::GetLastError() != ERROR_IO_PENDING)
            return false;
        if (!started && ::WaitForSingleObject(m_event.Get(), waitMs) != WAIT_OBJECT_0) {
            ::CancelIo(Port());
            ::GetOverlappedResult(Port(), &m_overlapped, &transferred, TRUE);
            return true;
        }
        return ::GetOverlappedResult(Port(), &m_overlapped, &transferred, TRUE) != FALSE;
    }

    // Waits until bytes arrive or the time is up; false when the time is up.
    bool WaitForBytes(DWORD milliseconds)
    {
        DWORD events = 0;
        if (::WaitCommEvent(Port(), &events, Overlapped()))
            return true;
        if (::GetLastError() != ERROR_IO_PENDING) {
            m_usable = false;
            return false;
        }
        if (::WaitForSingleObject(m_event.Get(), milliseconds) == WAIT_OBJECT_0)
            return true;
        ::CancelIo(Port());
        DWORD ignored = 0;
        ::GetOverlappedResult(Port(), &m_overlapped, &ignored, TRUE);
        return false;
    }

    HANDLE Port() const { return m_port.Get(); }

    sys::UniqueHandle m_port;
    DCB m_saved;
    COMMTIMEOUTS m_savedTimeouts;
    sys::UniqueHandle m_event;
    OVERLAPPED m_overlapped {};
    bool m_usable = false;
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

} // namespace

bool IsSupportedRate(int baud)
{
    for (const int rate : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400})
        if (baud == rate)
            return true;
    return false;
}

std::vector<NumberedClaim> ClaimEveryPort(int) { return {}; }

PortClaim ClaimPort(int port, int baud)
{
    PortClaim claim;
    claim.device = "\\\\.\\COM" + std::to_string(port);
    sys::UniqueHandle opened(::CreateFileA(claim.device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_OVERLAPPED, nullptr));
    HANDLE handle = opened.Get();
    if (!opened.IsSet()) {
        claim.error = Reason(::GetLastError());
        return claim;
    }
    DCB saved {};
    saved.DCBlength = sizeof saved;
    COMMTIMEOUTS savedTimeouts {};
    if (!::GetCommState(handle, &saved) || !::GetCommTimeouts(handle, &savedTimeouts)) {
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
        claim.error = "does not take the line settings";
        return claim;
    }
    ::PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
    auto comm = std::make_unique<CommLine>(std::move(opened), saved, savedTimeouts);
    if (!comm->Usable())
        claim.error = "does not take the line settings";
    else
        claim.line = std::move(comm);
    return claim;
}

} // namespace flash
