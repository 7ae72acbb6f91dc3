#include "system/pty_child.h"

#include "system/pseudo_terminal.h"

#include "process_start.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace sys {

PtyChild::PtyChild(PtyChild&& other) noexcept : m_master(std::move(other.m_master)), m_pid(std::exchange(other.m_pid, -1)) {}

PtyChild& PtyChild::operator=(PtyChild&& other) noexcept
{
    if (this != &other) {
        EndGroup();
        m_master = std::move(other.m_master);
        m_pid = std::exchange(other.m_pid, -1);
    }
    return *this;
}

PtyChild::~PtyChild() { EndGroup(); }

PtyChild PtyChild::Start(const std::string& program, const std::vector<std::string>& arguments, int columns, int rows,
                         int& error)
{
    PtyChild child;
    error = 0;
    PseudoTerminal terminal = OpenPseudoTerminal();
    if (terminal.error != 0) {
        error = terminal.error;
        return {};
    }
    child.m_master = std::move(terminal.master);
    ::fcntl(child.m_master.Get(), F_SETFL, O_NONBLOCK);
    const std::string& slaveName = terminal.slavePath;
    const winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    ::ioctl(child.m_master.Get(), TIOCSWINSZ, &size);

    // Everything the child needs is made before the fork: after it, only calls that are
    // safe in a copy of a threaded process.
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> variables = posix::EnvironmentWith({{"TERM", "dumb"}});
    std::vector<char*> argv = posix::WordPointers(words), envp = posix::WordPointers(variables);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        error = errno;
        return {};
    }
    UniqueFd reportRead(report[0]), reportWrite(report[1]);

    const pid_t pid = ::fork();
    if (pid < 0) {
        error = errno;
        return {};
    }
    if (pid == 0) {
        ::setsid();
        const int slave = ::open(slaveName.c_str(), O_RDWR);
        if (slave >= 0) {
            ::ioctl(slave, TIOCSCTTY, 0);
            // What the terminal shows is only what the program writes: keys typed while it
            // runs reach its input without being echoed into its output.
            termios mode{};
            if (::tcgetattr(slave, &mode) == 0) {
                mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
                ::tcsetattr(slave, TCSANOW, &mode);
            }
            ::dup2(slave, 0);
            ::dup2(slave, 1);
            ::dup2(slave, 2);
            if (slave > 2)
                ::close(slave);
            // A program starts with the signals a console gives it, whatever this one set.
            for (const int number : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP})
                ::signal(number, SIG_DFL);
            sigset_t none;
            ::sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execve(program.c_str(), argv.data(), envp.data());
        }
        const int failure = errno;
        (void)!::write(reportWrite.Get(), &failure, sizeof failure);
        ::_exit(127);
    }
    reportWrite.Reset();
    int failure = 0;
    ssize_t got = 0;
    do
        got = ::read(reportRead.Get(), &failure, sizeof failure);
    while (got < 0 && errno == EINTR);
    child.m_pid = pid;
    if (got == static_cast<ssize_t>(sizeof failure)) {
        error = failure;
        ::waitpid(pid, nullptr, 0);
        child.m_pid = -1;
        return {};
    }
    return child;
}

std::optional<int> PtyChild::TryReap()
{
    if (m_pid <= 0)
        return std::nullopt;
    int status = 0;
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    if (done != m_pid)
        return std::nullopt;
    m_pid = -1;
    return posix::ExitStatusOf(status);
}

void PtyChild::Interrupt()
{
    if (m_pid > 0)
        ::kill(-m_pid, SIGINT);
}

void PtyChild::EndGroup()
{
    if (m_pid <= 0)
        return;
    // The child leads its own session and group: its group id is its pid, and stays in
    // use while any member of the group lives.
    const pid_t group = m_pid;
    ::kill(-group, SIGHUP);
    ::kill(-group, SIGTERM);
    for (int wait = 0; wait < 20 && TryReap() == std::nullopt; ++wait)
        ::usleep(10000);
    if (m_pid > 0) {
        ::kill(-group, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    // Whatever of the group outlived its leader goes too.
    ::kill(-group, SIGKILL);
}

} // namespace sys
