#pragma once
// A serial port claimed for real work, on either platform. No other program can use it
// while it is claimed (on POSIX systems exclusive mode, an flock and a lock file keep
// every other serial tool out; on Windows an open that shares nothing); the line is raw
// 8N1 at the chosen rate, with no flow control, and its settings are given back when the
// claim ends.

#include <chrono>
#include <memory>
#include <string>

namespace sys {

// The rates, in bit/s, that a serial line is set to here.
inline constexpr int kLineRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400};

class SerialLine {
public:
    SerialLine();
    SerialLine(SerialLine&& other) noexcept;
    SerialLine& operator=(SerialLine&&) = delete;
    SerialLine(const SerialLine&) = delete;
    ~SerialLine();

    // error says why the port cannot be claimed ("in use by another program", ...).
    // lockDir is where POSIX systems keep the lock files of serial devices.
    static SerialLine Claim(const std::string& device, int baud, std::string& error, const std::string& lockDir = "/run/lock");
    // The claim of a port that a probe found available; another program may have taken it
    // since. A claim that fails part-way leaves the port exactly as it found it.
    static SerialLine ClaimProbed(const std::string& device, int baud, std::string& error,
                                  const std::string& lockDir = "/run/lock");
    static bool IsSupportedRate(int baud);

    bool IsOpen() const { return m_port != nullptr; }
    // Writes everything, waiting for room on the line; false when the line fails.
    bool Write(const std::string& bytes);
    // What arrives within timeoutMs; empty if nothing; false in failed when the line fails.
    std::string Read(int timeoutMs, bool& failed);
    // What is still queued for the line gets limit to go out and is dropped then, so that
    // a claim given up after a stop request ends at once.
    void DropQueued(std::chrono::milliseconds limit);

    struct Port; // the platform's own

private:
    explicit SerialLine(std::unique_ptr<Port> port);

    std::unique_ptr<Port> m_port;
};

} // namespace sys
