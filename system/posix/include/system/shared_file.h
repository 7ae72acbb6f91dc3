#pragma once
// Files that several programs of one user read and rewrite at once.

#include "system/lock_wait.h"

#include <functional>
#include <optional>
#include <string>

namespace sys {

// A file that several programs read and rewrite (the settings, the COM map): change gets
// its contents ("" when there is none) and gives the new contents, or nothing to leave it
// as it is. Reading, changing and replacing happen under an flock on path + ".lock", so
// that each writer builds on what the one before it wrote; a reader sees the old or the
// new file whole. A writer killed part-way leaves no file behind that the next one does
// not remove. The file's folder is made when missing and must be one of this user's own
// (as the log's: never a link, no one else's, writable by no one else); a link or a file
// whose owner has no write permission at the path is left alone. A lock that another
// program holds is waited for kLockPatience at most. "" once done, else why not.
using FileChange = std::function<std::optional<std::string>(const std::string& contents)>;
std::string UpdateFile(const std::string& path, const FileChange& change, const WaitClock& clock = SystemWaitClock());

} // namespace sys
