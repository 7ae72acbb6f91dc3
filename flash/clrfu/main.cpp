// clRFU: writes a firmware image into a Vandrel over a serial port, and keeps a record of
// every update in the user's run log.
//   clRFU IMAGE -v -s PORT:BAUD -cl coldload.bin -pb pilot.bin
//   clRFU --log [COUNT]

#include "json_lines.h"
#include "options.h"
#include "port_claim.h"
#include "port_scan.h"
#include "run_log.h"
#include "several_devices.h"
#include "system/process_identity.h"
#include "system/record_log.h"
#include "system/terminal_output.h"
#include "update_run.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

namespace {

// Prints the last count records of the run log, with a heading that says whether they are all of
// them. A missing folder or an unreadable log returns kUsage.
int ShowRunLog(int count)
{
    const std::string path = flash::RunLogPath();
    if (path.empty()) {
        std::cerr << "clRFU: this system names no folder for the run log\n";
        return flash::kUsage;
    }
    // tail.total counts every record in the log, while tail.records holds only those read back.
    // With count 5 and 12 runs recorded, the heading reads "The last 5 of 12 runs".
    sys::LogTail tail;
    if (const std::string problem = sys::ReadLastRecords(path, flash::kRunLogFormat, static_cast<std::size_t>(count), tail);
        !problem.empty()) {
        std::cerr << "clRFU: cannot read the run log: " << problem << "\n";
        return flash::kUsage;
    }
    if (tail.total == 0) {
        std::cout << "No run is recorded in " << path << " yet.\n";
        return flash::kSuccess;
    }
    if (tail.records.size() == tail.total)
        std::cout << (tail.total == 1 ? "The one run" : "All " + std::to_string(tail.total) + " runs");
    else
        std::cout << "The last " << tail.records.size() << " of " << tail.total << " runs";
    std::cout << " recorded in " << path << ":\n\n";
    for (const std::string& record : tail.records)
        std::cout << record;
    return flash::kSuccess;
}

// Appends the run's record and names the log in the run's last line.
// clRFU --scan: 0 when a Vandrel answers on some port, else kNoDevice.
int Scan(const FlashOptions& options)
{
    // Each claim opens a listed port at the requested baud. No claims means there is nothing to
    // scan.
    std::vector<flash::NumberedClaim> claims = flash::ClaimEveryPort(options.baud);
    if (claims.empty()) {
        std::cerr << "clRFU: no COM number stands for a serial device here\n";
        return flash::kNoDevice;
    }
    const flash::SteadyClock clock;
    const std::vector<flash::ScannedPort> ports = flash::ScanPorts(std::move(claims), clock);
    if (options.json) {
        flash::JsonLines json(std::cout);
        for (const flash::ScannedPort& port : ports)
            json.Port(port);
    } else {
        std::cout << flash::ScanText(ports, options.baud);
    }
    std::cout.flush();
    // The exit status only tells whether some port gave an ident. Ports that failed with an error
    // do not change it.
    const bool found = std::any_of(ports.begin(), ports.end(), [](const auto& port) { return port.ident.has_value(); });
    return found ? flash::kSuccess : flash::kNoDevice;
}

// Appends the record to the run log and confirms on the stream people read, which stays off
// standard output with --json. A failure to log is reported but leaves the exit status as it is.
void LogRun(const flash::RunRecord& record, std::ostream& out)
{
    const std::string path = flash::RunLogPath();
    const std::string problem = flash::AppendToRunLog(path, record);
    if (problem.empty()) {
        out << "This run is logged in " << path << "\n";
        out.flush();
    } else {
        std::cerr << "clRFU: this run is not logged: " << problem << "\n";
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    const std::optional<FlashOptions> options = ParseOptions(argc, argv, error);
    if (!options) {
        std::cerr << "clRFU: " << error << "\nTry 'clRFU --help'.\n";
        return flash::kUsage;
    }
    if (options->help) {
        std::cout << Usage();
        return flash::kSuccess;
    }
    if (options->version) {
        std::cout << "clRFU " << VDFLASH_VERSION << "\n";
        return flash::kSuccess;
    }
    // The log view and the scan return before any RunRecord exists, so neither of them is logged.
    if (options->showLog)
        return ShowRunLog(options->logCount);
    if (options->scan)
        return Scan(*options);
    // The options are copied because the parsed ones are const. The maker-keys folder beside the
    // executable replaces the parsed value, except when the executable's path is unknown.
    FlashOptions update = *options;
    if (const std::string self = sys::ExecutablePath(); !self.empty())
        update.makerKeys = (std::filesystem::path(self).parent_path() / "maker-keys").string();

    // The steady start time gives record.seconds. The wall-clock time on the next lines is only
    // for the log's timestamp.
    const flash::SteadyClock clock;
    const flash::Clock::Time start = clock.Now();
    flash::RunRecord record;
    record.started = std::time(nullptr);
    record.tool = std::string("clRFU ") + VDFLASH_VERSION;
    record.host = sys::HostName();
    record.user = sys::UserName();
    // With --json, standard output holds the JSON lines alone.
    std::ostream& people = update.json ? std::cerr : std::cout;
    // For several devices, UpdateSeveralDevices gets the record, the log path and the JSON stream,
    // so main neither logs nor writes a result line itself on this path.
    if (UpdatesSeveral(update)) {
        // The devices' lines go where people read: standard error with --json.
        const bool terminal =
            sys::DrawsOnTerminal(update.json ? sys::StandardStream::Error : sys::StandardStream::Output);
        // Redrawn is used only when the stream people read draws on a terminal; redirected output
        // gets plain lines instead. The JSON pointer is null without --json.
        const flash::SeveralDevicesOutput output {people, std::cerr,
                                                  terminal ? flash::BoardStyle::Redrawn : flash::BoardStyle::Lines,
                                                  update.json ? &std::cout : nullptr, flash::RunLogPath()};
        const int status = flash::UpdateSeveralDevices(update, record, clock, output);
        flash::StoppedSafely(status);
        return status;
    }
    flash::JsonLines jsonLines(std::cout);
    flash::NoRunEvents noEvents;
    // Without --json the events go to NoRunEvents, and Found and Progress reach no JSON stream.
    flash::RunEvents& events = update.json ? static_cast<flash::RunEvents&>(jsonLines) : noEvents;
    record.exitStatus = RunUpdate(update, clock, people, std::cerr, events, record);
    record.seconds = std::chrono::duration<double>(clock.Now() - start).count();
    // Every run is logged, including failed and stopped ones, before the JSON result line repeats
    // the same record.
    LogRun(record, people);
    if (update.json)
        jsonLines.Result(record);
    flash::StoppedSafely(record.exitStatus);
    return record.exitStatus;
}
