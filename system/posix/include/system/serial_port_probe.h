#pragma once
// What a serial device's probe tells on POSIX systems beyond its state: who holds a
// device and which group may use it, from lock files, flocks and the open files of
// processes.

#include "system/serial_probe.h"

#include <string>

namespace sys {

const char* PortStateName(PortState state);

// Another program that holds a device, as far as the system tells: the process named by
// its lock file, holding an flock on it, or with it open (visible for the user's own
// processes alone, unless the caller is root).
struct PortHolder {
    long pid = 0; // 0: not known
    std::string program;
};

// What the probe of one device found, with what a user needs to know to mend it.
struct PortProbe {
    PortState state = PortState::Missing;
    PortHolder holder; // Busy
    std::string group; // Denied: the group whose members may read and write the device, if any
};

PortProbe ProbeSerialPort(const std::string& devicePath, const ProbePlaces& places = {});

// The name of the lock file for a device: "LCK.." and the device's name below /dev, its
// slashes made underscores ("LCK..ttyUSB0", "LCK..pts_3").
std::string LockFileName(const std::string& devicePath);
// The process id in a lock file's contents: text, padded to ten columns or not, with its
// newline, or the old form of four binary bytes; 0 if it names none.
long PidInLockFile(const std::string& contents);
// The process named by a lock file still runs.
bool LockFileHeldByLiveProcess(const std::string& lockFile);

} // namespace sys
