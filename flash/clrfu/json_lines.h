#pragma once
// clRFU --json: one JSON object per line on standard output, for a program to read
// (a production line's, a service desk's). Each names its "event": "found", "progress",
// then "result" with the exit status and what the run log keeps, each naming its "port";
// several devices' lines come mixed, and a "summary" of them all ends the run. A scan
// gives a "port" for each COM number.

#include "port_scan.h"
#include "run_events.h"
#include "run_log.h"

#include <ostream>
#include <vector>

namespace flash {

class JsonLines final : public RunEvents {
public:
    // port: the COM number that found and progress name; 0 for none (a scan).
    explicit JsonLines(std::ostream& out, int port = 0) : m_out(out), m_port(port) {}
    void Found(const DeviceReport& device, Stage stage, std::uint32_t flashSize) override;
    void Progress(const std::string& what, std::size_t done, std::size_t total, double seconds) override;
    void Result(const RunRecord& record);
    // Several devices: the last line, the run's exit status and each device's outcome.
    void Summary(const std::vector<RunRecord>& devices, int exitStatus);
    // --scan: one line per COM number.
    void Port(const ScannedPort& port);

private:
    std::ostream& m_out;
    int m_port;
};

} // namespace flash
