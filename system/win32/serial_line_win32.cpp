// The serial port on Windows: a COM port opened with no sharing, so a port that another
// program holds is refused; the line is set up through DCB and COMMTIMEOUTS and set back
// as it was when the claim ends. Reads and writes are overlapped, so that a read returns
// as soon as bytes have arrived, which a read with COMMTIMEOUTS alone does not do
// everywhere (Wine waits out the whole time-out).

#include "system/serial_line.h"

#include "system/win32_owner.h"

namespace sys {

namespace {

constexpr DWORD kWriteTimeoutMs = 5000;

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

struct SerialLine::Port {
    Port(UniqueHandle port, const DCB& saved, const COMMTIMEOUTS& savedTimeouts)
        : m_port(std::move(port)), m_saved(saved), m_savedTimeouts(savedTimeouts),
          m_event(::CreateEventA(nullptr, TRUE, FALSE, nullptr))
    {
        // Reads take what has arrived and return at once; writes give up after five
        // seconds in which the line took nothing.
        COMMTIMEOUTS timeouts {};
        timeouts.ReadIntervalTimeout = MAXDWORD;
        timeouts.WriteTotalTimeoutConstant = kWriteTimeoutMs;
        m_usable = m_event.IsSet() && ::SetCommTimeouts(Handle(), &timeouts) && ::SetCommMask(Handle(), EV_RXCHAR);
    }
    ~Port()
    {
        ::FlushFileBuffers(Handle()); // what was written goes out before the settings change
        ::SetCommState(Handle(), &m_saved);
        ::SetCommTimeouts(Handle(), &m_savedTimeouts);
    }
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    bool Usable() const { return m_usable; }

    bool Write(const std::string& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            DWORD put = 0;
            if (!Complete(::WriteFile(Handle(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), nullptr,
                                      Overlapped()),
                          put, kWriteTimeoutMs) ||
                put == 0)
                return false; // failed, or the line took nothing within the write time-out
            done += put;
        }
        return true;
    }

    std::string Read(int timeoutMs, bool& failed)
    {
        failed = false;
        const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(timeoutMs > 0 ? timeoutMs : 0);
        for (;;) {
            const ULONGLONG now = ::GetTickCount64();
            const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
            char buffer[4096];
            DWORD got = 0;
            if (!Complete(::ReadFile(Handle(), buffer, sizeof buffer, nullptr, Overlapped()), got, left)) {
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

    void DropQueued(DWORD limitMs)
    {
        const ULONGLONG until = ::GetTickCount64() + limitMs;
        COMSTAT status {};
        DWORD errors = 0;
        while (::ClearCommError(Handle(), &errors, &status) && status.cbOutQue > 0 && ::GetTickCount64() < until)
            ::Sleep(10);
        ::PurgeComm(Handle(), PURGE_TXABORT | PURGE_TXCLEAR);
    }

private:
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
            ::CancelIo(Handle());
            ::GetOverlappedResult(Handle(), &m_overlapped, &transferred, TRUE);
            return true;
        }
        return ::GetOverlappedResult(Handle(), &m_overlapped, &transferred, TRUE) != FALSE;
    }

    // Waits until bytes arrive or the time is up; false when the time is up.
    bool WaitForBytes(DWORD milliseconds)
    {
        DWORD events = 0;
        if (::WaitCommEvent(Handle(), &events, Overlapped()))
            return true;
        if (::GetLastError() != ERROR_IO_PENDING) {
            m_usable = false;
            return false;
        }
        if (::WaitForSingleObject(m_event.Get(), milliseconds) == WAIT_OBJECT_0)
            return true;
        ::CancelIo(Handle());
        DWORD ignored = 0;
        ::GetOverlappedResult(Handle(), &m_overlapped, &ignored, TRUE);
        return false;
    }

    HANDLE Handle() const { return m_port.Get(); }

    UniqueHandle m_port;
    DCB m_saved;
    COMMTIMEOUTS m_savedTimeouts;
    UniqueHandle m_event;
    OVERLAPPED m_overlapped {};
    bool m_usable = false;
};

SerialLine::SerialLine() = default;
SerialLine::SerialLine(std::unique_ptr<Port> port) : m_port(std::move(port)) {}
SerialLine::SerialLine(SerialLine&& other) noexcept = default;
SerialLine::~SerialLine() = default;

bool SerialLine::IsSupportedRate(int baud)
{
    for (const int rate : kLineRates)
        if (baud == rate)
            return true;
    return false;
}

SerialLine SerialLine::Claim(const std::string& device, int baud, std::string& error, const std::string& lockDir)
{
    return ClaimProbed(device, baud, error, lockDir);
}

SerialLine SerialLine::ClaimProbed(const std::string& device, int baud, std::string& error, const std::string&)
{
    UniqueHandle opened(
        ::CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
    HANDLE handle = opened.Get();
    if (!opened.IsSet()) {
        error = Reason(::GetLastError());
        return {};
    }
    DCB saved {};
    saved.DCBlength = sizeof saved;
    COMMTIMEOUTS savedTimeouts {};
    if (!::GetCommState(handle, &saved) || !::GetCommTimeouts(handle, &savedTimeouts)) {
        error = "not a serial port";
        return {};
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
        error = "does not take the line settings";
        return {};
    }
    ::PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
    auto port = std::make_unique<Port>(std::move(opened), saved, savedTimeouts);
    if (!port->Usable()) {
        error = "does not take the line settings";
        return {};
    }
    return SerialLine(std::move(port));
}

bool SerialLine::Write(const std::string& bytes) { return m_port->Write(bytes); }

std::string SerialLine::Read(int timeoutMs, bool& failed) { return m_port->Read(timeoutMs, failed); }

void SerialLine::DropQueued(std::chrono::milliseconds limit) { m_port->DropQueued(static_cast<DWORD>(limit.count())); }

} // namespace sys
