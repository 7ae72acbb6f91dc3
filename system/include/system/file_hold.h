#pragma once
// A file that the program has written and hands to another process to read: once written
// it stays closed to every other writer, while readers may still open it.

#include "system/unique_fd.h"

#include <string>

namespace sys {

struct HoldResult {
    UniqueFd hold; // keeps the file from other writers until it closes
    int error = 0; // the close's error, or why the file could not be held
};

// Closes fd, which OpenLocked opened for writing at path, and gives a descriptor that goes
// on holding the file against other writers. On failure nothing is held.
HoldResult CloseKeepingHold(UniqueFd& fd, const std::string& path);

} // namespace sys
