// Version.txt as anything may have left it: the version is "???" or the first one to ten
// printable bytes of the file, read from no further than the bytes given.

#include "selection/version_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CString version = VersionFromBytes(reinterpret_cast<const char*>(data), size);
    const std::string& text = version.Str();
    if (text == kUnknownVersion && (size == 0 || data[0] < 0x20 || data[0] > 0x7E))
        return 0;
    if (text.empty() || text.size() > 10 || text.size() > size || text.compare(0, text.size(),
                                                                               reinterpret_cast<const char*>(data),
                                                                               text.size()) != 0)
        std::abort();
    return 0;
}
