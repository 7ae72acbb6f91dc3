#pragma once
// Finding the program of a command line as the Windows command interpreter does: in the
// current directory first, then along PATH; a name ending in ".exe" also finds the same
// name without it. The current directory is the script's, which others may be able to
// write to: a program found there runs only if it belongs to this user or to root and no
// one else can write it, so that nobody can plant a command for the script to run.

#include <string>
#include <sys/types.h>

struct FoundCommand {
    enum class Result { Found, NotFound, Untrusted } result;
    std::string path; // Found, Untrusted: the program's path
};

FoundCommand FindCommand(const std::string& name, const std::string& currentDirectory, const std::string& path);

// Whether a file of this owner and mode, found in the current directory, may run.
bool IsTrustedInCurrentDirectory(uid_t owner, mode_t mode, uid_t user);
