/*
 * Starts a shell command whose standard output and error both go into a pipe the test reads, and
 * gathers everything it has printed so a test can wait for a given text. Also splits a run log
 * into records at kRecordEnd, and a run's output into parsed JSON lines.
 */
#include "watched_command.h"

#include "run_log.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

WatchedCommand::WatchedCommand(const std::string& command, const sys::ChildProcess::Environment& environment)
{
    int ends[2] = {-1, -1};
    // Both ends close on exec so the child gets neither of them; only the copy made below is
    // passed on.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe");
    m_output = sys::UniqueFd(ends[0]);
    sys::UniqueFd writeEnd(::fcntl(ends[1], F_DUPFD, 10)); // without close-on-exec: the child's output
    ::close(ends[1]);
    int error = 0;
    // 2>&1 sends error to the same pipe, so Printed interleaves both streams.
    m_process = sys::ChildProcess::Start("/bin/sh", {"-c", command + " >/dev/fd/" + std::to_string(writeEnd.Get()) + " 2>&1"},
                                         error, environment);
}

bool WatchedCommand::WaitFor(const std::string& text)
{
    char buffer[512];
    // Searches all that has been printed, not just the new chunk, so text split across reads or
    // read by an earlier call is still found.
    while (m_printed.find(text) == std::string::npos) {
        const ssize_t got = ::read(m_output.Get(), buffer, sizeof buffer);
        // 0 means every writer has closed the pipe; a negative count is a read error.
        if (got <= 0)
            return false;
        m_printed.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

int WatchedCommand::Finish()
{
    WaitFor(std::string(1, '\0')); // no output holds one: up to the end
    return m_process.Wait();
}

std::vector<std::vector<std::string>> RecordsOf(const std::string& log)
{
    std::vector<std::vector<std::string>> records;
    for (std::size_t at = 0, end = 0; (end = log.find(flash::kRecordEnd, at)) != std::string::npos;
         at = end + flash::kRecordEnd.size()) {
        std::istringstream text(log.substr(at, end - at + 1));
        records.emplace_back();
        // A record ends at its first empty line; any lines after it up to the record end are
        // dropped.
        for (std::string line; std::getline(text, line) && !line.empty();)
            records.back().push_back(line);
    }
    return records;
}

std::vector<std::vector<std::string>> RunsIn(const std::string& log)
{
    std::vector<std::vector<std::string>> runs = RecordsOf(log);
    for (auto& lines : runs)
        if (!lines.empty())
            lines.erase(lines.begin());
    return runs;
}

std::vector<nlohmann::json> JsonLinesOf(const std::string& text)
{
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
        if (nlohmann::json::accept(line))
            lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}
