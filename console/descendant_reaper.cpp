#include "descendant_reaper.h"

#include "system/files.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The parent named by /proc/PID/stat: the field after the state, which follows the
// command name in parentheses (a name may hold parentheses itself); -1 when it is gone.
pid_t ParentOf(const std::string& pid)
{
    std::string stat;
    if (!sys::ReadWholeFile("/proc/" + pid + "/stat", stat))
        return -1;
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 4 >= stat.size())
        return -1;
    return static_cast<pid_t>(std::strtol(stat.c_str() + nameEnd + 4, nullptr, 10));
}

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

// The children of this process, those handed to it included, ended ones too.
std::vector<pid_t> Children()
{
    std::vector<pid_t> children;
    const std::unique_ptr<DIR, DirectoryCloser> processes(::opendir("/proc"));
    if (!processes)
        return children;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(processes.get())) {
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0])))
            continue;
        if (ParentOf(entry->d_name) == self)
            children.push_back(static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10)));
    }
    return children;
}

} // namespace

DescendantReaper::DescendantReaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1L, 0L, 0L, 0L); }

void DescendantReaper::EndAll()
{
    // A killed child's own children are handed to this process as it ends: each round ends
    // one more generation, and a process that is killed starts no more. They get no time
    // to finish: nothing would be left to wait for them.
    for (std::vector<pid_t> children = Children(); !children.empty(); children = Children()) {
        for (const pid_t child : children)
            ::kill(child, SIGKILL);
        for (const pid_t child : children)
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
    }
}
