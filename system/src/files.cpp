#include "system/files.h"

namespace sys {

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
