#pragma once
// Files of the program: opened with an exclusive advisory lock, read, written, removed.
// Every failure comes back as the system's error number; 0 means success.

#include "system/unique_fd.h"

#include <cstddef>
#include <string>

namespace sys {

enum class FileAccess { Read, ReadWrite };
enum class FileCreation { OpenExisting, CreateOrEmpty };

struct OpenResult {
    UniqueFd fd;
    int error = 0;
};

// The lock is held until the descriptor closes; a file that another program holds
// locked gives EBUSY. CreateOrEmpty writes only where no one else could swap the file
// (the folder is this user's or root's, and others can write to it only if it is sticky),
// never follows a symbolic link, refuses a file of another user or one that has another
// name (a hard link), and empties the file only once the lock is held and it passed.
OpenResult OpenLocked(const std::string& path, FileAccess access, FileCreation creation);

struct IoResult {
    std::size_t bytes = 0;
    int error = 0;
};

IoResult ReadSome(int fd, void* buffer, std::size_t size);
IoResult WriteAll(int fd, const void* data, std::size_t size);
int RemoveFile(const std::string& path);

// What stands at a path, as far as a program that reads files cares.
enum class FileType { Regular, Folder, Fifo, Device, Socket, Other };

struct RegularFile {
    UniqueFd fd;                 // open for reading when it is a regular file
    int error = 0;               // why it cannot be opened; 0 when it opened
    FileType type = FileType::Other;
    unsigned long long size = 0; // in bytes
};

// Opens path for reading if it is a regular file. Anything else is refused at once, with
// its type: opening never waits (for a writer to a FIFO, or for a device).
RegularFile OpenRegularFile(const std::string& path);
// "a folder", "a FIFO (named pipe)", "a device", "a socket", "not a regular file".
const char* FileTypeText(FileType type);

// What the system says of one of its error numbers.
std::string ErrorText(int error);

bool ReadWholeFile(const std::string& path, std::string& contents);
// What is left to read of fd, up to its end; false when a read fails.
bool ReadToEnd(int fd, std::string& contents);

} // namespace sys
