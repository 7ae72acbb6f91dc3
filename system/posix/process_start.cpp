/*
 * Builds what exec and spawn take and reads back how a child ended. The pointers from WordPointers
 * point into the given strings, so those must stay alive and unchanged while the pointers are
 * used.
 */
#include "process_start.h"

#include <sys/wait.h>

extern char** environ;

namespace sys::posix {

std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& overrides)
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

std::vector<char*> WordPointers(std::vector<std::string>& words)
{
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

// A child ended by SIGTERM, signal 15, reports 143.
int ExitStatusOf(int waitStatus) { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus); }

} // namespace sys::posix
