#pragma once
// Folders and files that the programs keep for one user (the settings, the COM map, the
// run log): nobody else may replace such a file or point its name elsewhere, whoever runs
// the program, root with another user's HOME included.

#include "system/unique_fd.h"

#include <string>
#include <sys/stat.h>

namespace sys {

// A folder in which nobody but this user (and root) can replace a file of this user's:
// owned by one of them, and writable by no one else unless sticky. A group of which this
// user is the only member counts as the user's own.
bool IsSafeFolder(const struct stat& folder);

struct OwnFolder {
    UniqueFd fd;          // the folder, for the *at calls on the file
    std::string fileName; // the file's name in it
    std::string problem;  // why the folder is not used; empty when fd is open
};

// The folder that holds path, made first with the folders it lacks (for this user alone)
// when make is set. Its last part is never followed through a symbolic link.
OwnFolder OpenFolderOf(const std::string& path, bool make);

// Why the open file fd, at path, is no file of this user's to change: not a regular
// file, another user's, or one with a second name (a hard link). Empty when it is.
std::string ForeignFileProblem(int fd, const std::string& path);

struct OwnReadable {
    UniqueFd fd;          // open for reading; closed when there is no such file
    struct stat info {};  // what fstat said of it
    std::string problem;  // why it is not read; empty when it opened or is missing
};

// The regular file name of folder (AT_FDCWD: name is a path), opened for reading without
// following a link at it; path names it in the problem.
OwnReadable OpenRegularWithoutFollowing(int folder, const std::string& name, const std::string& path);

// Writes contents as the new file fileName of folder, with mode: into a temporary file
// first, which then takes the name, so that readers see the old file or the new one whole.
// 0, or the system's error number.
int ReplaceFileIn(int folder, const std::string& fileName, const std::string& contents, mode_t mode);

} // namespace sys
