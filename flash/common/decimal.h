#pragma once
// Counts on the command lines of the flash tools: decimal digits alone, no sign, no
// blanks, no more than the caller allows.

#include <optional>
#include <string_view>

namespace flash {

inline std::optional<long long> ParseCount(std::string_view text, long long largest)
{
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    long long value = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        value = value * 10 + (digit - '0');
    }
    if (value > largest)
        return std::nullopt;
    return value;
}

} // namespace flash
