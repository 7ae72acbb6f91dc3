/*
 * Starts programs with posix_spawn and reaps them with waitpid; a ChildProcess holds only the pid,
 * which moves with the object and is set to -1 once Wait has reaped it.
 */
#include "system/child_process.h"

#include "process_start.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <utility>

namespace sys {

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : m_pid(std::exchange(other.m_pid, -1)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    m_pid = std::exchange(other.m_pid, -1);
    return *this;
}

ChildProcess::~ChildProcess() = default;

ChildProcess ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments, int& error,
                                 const Environment& overrides)
{
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> variables = posix::EnvironmentWith(overrides);
    const std::vector<char*> argv = posix::WordPointers(words), envp = posix::WordPointers(variables);
    pid_t pid = -1;
    // posix_spawn takes the path as given, with no search of PATH, and argv[0] is that same path.
    error = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data());
    // When the spawn fails, the default object comes back, and its IsRunning is false.
    return error == 0 ? ChildProcess(pid) : ChildProcess();
}

int ChildProcess::Wait()
{
    if (m_pid <= 0)
        return -1;
    int status = 0;
    // A wait cut short by a signal is tried again; the pid is cleared afterwards, so a second Wait
    // returns -1.
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    return posix::ExitStatusOf(status);
}

} // namespace sys
