/*
 * Helpers that give a test a pseudo-terminal and let it hold a device the way another program
 * would, by an flock lock or by the terminal's exclusive mode, each throwing when it cannot.
 */
#include "pseudo_terminal.h"

#include "system/pseudo_terminal.h"

#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/ioctl.h>

PseudoTerminal::PseudoTerminal()
{
    sys::PseudoTerminal terminal = sys::OpenPseudoTerminal();
    if (terminal.error != 0)
        throw std::runtime_error("no pseudo-terminal");
    m_master = std::move(terminal.master);
    m_slavePath = terminal.slavePath;
}

DeviceHolder::DeviceHolder(const std::string& path, How how)
    : m_fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)), m_how(how)
{
    // A non-blocking open and LOCK_NB make a device that is already held fail at once instead of
    // waiting.
    const bool held = m_fd.IsOpen() && (how == How::Flock ? ::flock(m_fd.Get(), LOCK_EX | LOCK_NB) == 0
                                                          : ::ioctl(m_fd.Get(), TIOCEXCL) == 0);
    if (!held)
        throw std::runtime_error("cannot hold " + path);
}

DeviceHolder::~DeviceHolder()
{
    if (m_how == How::Exclusive)
        ::ioctl(m_fd.Get(), TIOCNXCL);
}
