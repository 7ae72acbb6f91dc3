#pragma once
// What makes a file no run log of the user's own on Windows, read from the file itself as
// it was opened (never through a reparse point): a rule of its own, as Wine makes no
// reparse points to try it on.

#include <windows.h>

#include <string>

namespace sys {

// Why the file at path is left alone: a reparse point (a symbolic link or a junction), a
// folder, or a file with a second name (a hard link). Empty when it may be written.
std::string LogFileProblem(const BY_HANDLE_FILE_INFORMATION& info, const std::string& path);

} // namespace sys
