#include "system/child_process.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <utility>

extern char** environ;

namespace sys {

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : m_pid(std::exchange(other.m_pid, -1)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    m_pid = std::exchange(other.m_pid, -1);
    return *this;
}

ChildProcess::~ChildProcess() = default;

namespace {

// This process's environment with the overrides in place of the variables they name.
std::vector<std::string> ChildEnvironment(const ChildProcess::Environment& overrides)
{
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        if (!overrides.contains(variable.substr(0, variable.find('='))))
            variables.push_back(variable);
    }
    for (const auto& [name, value] : overrides)
        variables.push_back(name + "=" + value);
    return variables;
}

std::vector<char*> Pointers(std::vector<std::string>& words)
{
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ChildProcess ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments, int& error,
                                 const Environment& overrides)
{
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> variables = ChildEnvironment(overrides);
    const std::vector<char*> argv = Pointers(words), envp = Pointers(variables);
    pid_t pid = -1;
    error = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data());
    return error == 0 ? ChildProcess(pid) : ChildProcess();
}

int ChildProcess::Wait()
{
    if (m_pid <= 0)
        return -1;
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace sys
