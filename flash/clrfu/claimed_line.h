#pragma once
// The link to the device over a claimed serial port. After a stop request, what is still
// queued for the line is given a moment to go out (a restart request after the commit)
// and then dropped: the device gives up a frame cut off, and on Windows the run's record
// must be written before the system ends a closed console's process.

#include "flasher.h"
#include "port_claim.h"
#include "system/serial_line.h"

#include <chrono>

namespace flash {

class ClaimedLine final : public Line {
public:
    explicit ClaimedLine(sys::SerialLine port) : m_port(std::move(port)) {}
    ~ClaimedLine() override
    {
        if (StopRequested())
            m_port.DropQueued(std::chrono::milliseconds(500));
    }
    ClaimedLine(const ClaimedLine&) = delete;
    ClaimedLine& operator=(const ClaimedLine&) = delete;

    bool Write(const std::string& bytes) override { return m_port.Write(bytes); }
    std::string Read(int timeoutMs, bool& failed) override { return m_port.Read(timeoutMs, failed); }

private:
    sys::SerialLine m_port;
};

} // namespace flash
