#pragma once
// What the tests of clRFU as a process read of it: its output as it is printed, the
// records of its run log, its JSON lines.

#include "system/child_process.h"
#include "system/unique_fd.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// A command of the shell whose output comes to the test on a pipe, as it is printed.
class WatchedCommand {
public:
    WatchedCommand(const std::string& command, const sys::ChildProcess::Environment& environment);

    // Reads until text has been printed; false if the command ended first.
    bool WaitFor(const std::string& text);
    // Reads all the command prints, and waits for it to end: its exit status.
    int Finish();
    const std::string& Printed() const { return m_printed; }
    sys::ChildProcess& Process() { return m_process; }

private:
    sys::UniqueFd m_output;
    sys::ChildProcess m_process;
    std::string m_printed;
};

// The records of a run log, each as its lines.
std::vector<std::vector<std::string>> RecordsOf(const std::string& log);

// What a run log says of each run: its lines after the time.
std::vector<std::vector<std::string>> RunsIn(const std::string& log);

// The JSON lines of a run, each parsed back: the first that does not parse fails the test.
std::vector<nlohmann::json> JsonLinesOf(const std::string& text);
