#pragma once
// clRFU --json: one JSON object per line on standard output, for a program to read
// (a production line's, a service desk's). Each names its "event": "found", "progress",
// then "result", the last, with the exit status and what the run log keeps; a scan gives
// a "port" for each COM number.

#include "port_scan.h"
#include "run_events.h"
#include "run_log.h"

#include <ostream>

namespace flash {

class JsonLines final : public RunEvents {
public:
    explicit JsonLines(std::ostream& out) : m_out(out) {}
    void Found(const DeviceReport& device, Stage stage, std::uint32_t flashSize) override;
    void Progress(const std::string& what, std::size_t done, std::size_t total, double seconds) override;
    void Result(const RunRecord& record);
    // --scan: one line per COM number.
    void Port(const ScannedPort& port);

private:
    std::ostream& m_out;
};

} // namespace flash
