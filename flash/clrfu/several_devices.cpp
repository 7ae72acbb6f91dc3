/*
 * Updates several devices in one run. UpdateSeveralDevices prepares the job once, takes ports from
 * the options or from a scan of every COM number, and claims them one by one on the calling
 * thread. It then starts one thread for each port; each thread runs UpdateDevice, writes its own
 * slot of records, appends that record to the run log and writes a JSON result. SharedOutput
 * serialises the JSON stream and the run-log appends between threads. A failure before any thread
 * starts goes through EndBeforeAnyDevice instead, and the run's status is the worst of the
 * records.
 */
#include "several_devices.h"

#include "json_lines.h"
#include "port_claim.h"
#include "port_scan.h"
#include "run_summary.h"
#include "update_run.h"

#include <algorithm>
#include <mutex>
#include <string_view>
#include <thread>

namespace flash {

namespace {

// What the devices' threads share, each part behind its own lock.
class SharedOutput {
public:
    // Keeps a reference to output, so output must outlive it; here both live in the frame of
    // UpdateSeveralDevices.
    SharedOutput(const SeveralDevicesOutput& output) : m_output(output) {}

    void Json(std::string_view text)
    {
        // Json dereferences json without a check, so it may only be reached when output.json is
        // set, as the threads arrange for their events and results.
        const std::lock_guard lock(m_jsonMutex);
        *m_output.json << text;
        // Flushing under the lock sends each piece out whole before another thread's text can
        // follow it.
        m_output.json->flush();
    }
    // The run log's own lock keeps other processes' records apart; this one the threads'.
    std::string Log(const RunRecord& record)
    {
        const std::lock_guard lock(m_logMutex);
        return AppendToRunLog(m_output.logPath, record);
    }

private:
    const SeveralDevicesOutput& m_output;
    std::mutex m_jsonMutex;
    std::mutex m_logMutex;
};

// Ports where a Vandrel answers at baud, by COM number; none with the reason told.
std::vector<PortRate> FindVandrels(int baud, const Clock& clock, std::ostream& people, RunRecord& record)
{
    // Each listed or probed port is claimed at the one rate; an empty result means no COM number
    // maps to a serial device.
    std::vector<NumberedClaim> claims = ClaimEveryPort(baud);
    if (claims.empty()) {
        record.result = "no COM number stands for a serial device here";
        return {};
    }
    std::vector<PortRate> found;
    std::string names;
    // ScanPorts consumes the claims; a port counts only if it answered with an ident.
    for (const ScannedPort& port : ScanPorts(std::move(claims), clock))
        if (port.ident) {
            found.push_back({port.number, baud});
            // Builds a list such as "COM3, COM7" for the message below.
            names += (names.empty() ? "" : ", ") + ("COM" + std::to_string(port.number));
        }
    // The result is set only on failure: the caller reads prepared.result to explain the empty
    // list.
    if (found.empty())
        record.result = "no Vandrel answers at " + std::to_string(baud) + " bit/s on any port of the COM map";
    else
        people << "A Vandrel answers on " << names << " at " << baud << " bit/s\n";
    people.flush();
    return found;
}

// The run ended before any device was asked: one record for each port named, or one for
// them all.
int EndBeforeAnyDevice(int status, const std::vector<PortRate>& ports, RunRecord record, const Clock::Time start,
                       const Clock& clock, const SeveralDevicesOutput& output)
{
    // The run's status and elapsed time go into the one record that is copied below.
    record.exitStatus = status;
    record.seconds = std::chrono::duration<double>(clock.Now() - start).count();
    std::vector<RunRecord> records;
    // With no named ports, one record stands for the run; with ports 3 and 5 named, two records
    // carry ports 3 and 5 and their rates.
    if (ports.empty())
        records.push_back(record);
    for (const PortRate& port : ports) {
        record.port = port.port;
        record.baud = port.baud;
        records.push_back(record);
    }
    // The threads have not started yet, so the run log is appended to directly, without
    // SharedOutput.
    bool logged = true;
    for (const RunRecord& each : records)
        if (const std::string problem = AppendToRunLog(output.logPath, each); !problem.empty()) {
            output.errors << "clRFU: this run is not logged: " << problem << "\n";
            logged = false;
            // Stops at the first failing append, so the problem is reported once.
            break;
        }
    if (logged)
        output.people << "This run is logged in " << output.logPath << "\n";
    output.people.flush();
    output.errors.flush();
    // JSON gets one result per record, then a summary with the same status.
    if (output.json) {
        JsonLines json(*output.json);
        for (const RunRecord& each : records)
            json.Result(each);
        json.Summary(records, status);
    }
    return status;
}

} // namespace

int UpdateSeveralDevices(const FlashOptions& options, const RunRecord& base, const Clock& clock,
                         const SeveralDevicesOutput& output)
{
    // From its start, a stop request ends every device's run with its record, never the process.
    const std::function<bool()> stopRequested = CatchStopRequests();
    // Start of the whole run, used by EndBeforeAnyDevice; each thread times its own device
    // separately.
    const Clock::Time start = clock.Now();
    RunRecord prepared = base;
    // Set before preparation so that even an early failure records the rate asked for.
    prepared.baud = options.baud;
    FlashJob job;
    // On failure, the records name the ports given on the command line; with all:BAUD that list
    // may be empty, which gives one record.
    if (const int status = PrepareUpdate(options, job, output.people, output.errors, prepared); status != kSuccess)
        return EndBeforeAnyDevice(status, options.ports, prepared, start, clock, output);
    std::vector<PortRate> ports = options.ports;
    if (options.allPorts) {
        // Replaces the port list with the ports that answered; on failure prepared.result holds
        // the reason.
        ports = FindVandrels(options.baud, clock, output.people, prepared);
        if (ports.empty()) {
            output.errors << "clRFU: " << prepared.result << "; nothing was written\n";
            // The empty list yields a single record for the run.
            return EndBeforeAnyDevice(kNoDevice, {}, prepared, start, clock, output);
        }
    }

    // Claimed one after the other here: reading the COM map may bring it up to date.
    std::vector<int> numbers;
    std::vector<PortClaim> claims;
    for (const PortRate& port : ports) {
        numbers.push_back(port.port);
        claims.push_back(ClaimPort(port.port, port.baud));
    }
    // The board's slots follow the order of numbers, so index at names the same port in ports,
    // claims, records and the board.
    ProgressBoard board(output.people, output.errors, output.style, clock, numbers);
    SharedOutput shared(output);
    // Each thread starts from the prepared record and writes only records[at], so the records need
    // no lock.
    std::vector<RunRecord> records(ports.size(), prepared);
    // vector<bool> packs its elements into shared words, and writes from different threads to
    // neighbouring elements would then race.
    std::vector<char> logged(ports.size(), 1); // one element for each thread, not bits
    {
        // The jthreads join when this block ends, so every record is final before the board closes
        // and the summary is made.
        std::vector<std::jthread> threads;
        for (std::size_t at = 0; at < ports.size(); ++at)
            threads.emplace_back([&, at] {
                const Clock::Time deviceStart = clock.Now();
                RunRecord& record = records[at];
                ForwardingStream jsonStream([&shared](std::string_view text) { shared.Json(text); });
                // Each thread has its own JsonLines, tagged with its port, writing through the
                // shared lock.
                JsonLines json(jsonStream, ports[at].port);
                NoRunEvents noEvents;
                // Progress events reach JSON only with --json; otherwise they go to a sink.
                RunEvents& events = output.json ? static_cast<RunEvents&>(json) : noEvents;
                // UpdateDevice takes the job by value, so each thread works on its own copy of the
                // FlashJob.
                record.exitStatus = UpdateDevice(ports[at], claims[at], job, clock, stopRequested, board.Out(at),
                                                 board.Errors(at), events, record);
                claims[at].line.reset(); // the port let go as its device ends
                // The elapsed time is per device, measured from this thread's start.
                record.seconds = std::chrono::duration<double>(clock.Now() - deviceStart).count();
                if (const std::string problem = shared.Log(record); !problem.empty()) {
                    board.Errors(at) << "clRFU: this run is not logged: " << problem << "\n";
                    board.Errors(at).flush();
                    logged[at] = 0;
                }
                if (output.json)
                    json.Result(record);
            });
    }
    // Called only after every thread has joined, so no device line can follow the close.
    board.Close();
    const bool allLogged = std::all_of(logged.begin(), logged.end(), [](char each) { return each != 0; });
    // The worst status both ends the run and heads the JSON summary, so the two always agree.
    const int worst = WorstExitStatus(records);
    output.people << "\n" << SummaryTable(records);
    if (allLogged)
        output.people << "These runs are logged in " << output.logPath << "\n";
    output.people.flush();
    if (output.json)
        JsonLines(*output.json).Summary(records, worst);
    return worst;
}

} // namespace flash
