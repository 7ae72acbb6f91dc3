/*
 * Names file types for messages, and reads a descriptor to its end through ReadSome.
 */
#include "system/files.h"

namespace sys {

const char* FileTypeText(FileType type)
{
    switch (type) {
    case FileType::Regular: return "a file";
    case FileType::Folder: return "a folder";
    case FileType::Fifo: return "a FIFO (named pipe)";
    case FileType::Device: return "a device";
    case FileType::Socket: return "a socket";
    case FileType::Other: break;
    }
    return "not a regular file";
}

// Reads 4096-byte pieces until a read gives zero bytes; on an error it returns false and leaves
// what was read so far in contents.
bool ReadToEnd(int fd, std::string& contents)
{
    contents.clear();
    char buffer[4096];
    for (;;) {
        const IoResult got = ReadSome(fd, buffer, sizeof buffer);
        if (got.error != 0)
            return false;
        if (got.bytes == 0)
            return true;
        contents.append(buffer, got.bytes);
    }
}

} // namespace sys
