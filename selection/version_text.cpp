#include "selection/version_text.h"

namespace {

constexpr std::size_t kLongestVersion = 10;

bool IsPrintable(char ch) { return ch >= 0x20 && ch <= 0x7E; }

} // namespace

CString VersionFromBytes(const char* bytes, std::size_t count)
{
    std::size_t accepted = 0;
    while (accepted < count && accepted < kLongestVersion && IsPrintable(bytes[accepted]))
        ++accepted;
    return accepted == 0 ? CString(kUnknownVersion) : CString(bytes, accepted);
}
