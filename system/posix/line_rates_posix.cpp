#include "system/line_rates.h"

#include "system/serial_line.h"

#include <iterator>

namespace sys {

namespace {

// The system's setting for each of the line rates, in their order.
constexpr speed_t kSpeeds[] = {B1200, B2400, B4800, B9600, B19200, B38400, B57600, B115200, B230400};
static_assert(std::size(kSpeeds) == std::size(kLineRates), "a setting for every line rate");

} // namespace

speed_t SpeedOfRate(int bitsPerSecond)
{
    for (std::size_t at = 0; at < std::size(kLineRates); ++at)
        if (kLineRates[at] == bitsPerSecond)
            return kSpeeds[at];
    return B0;
}

int RateOfSpeed(speed_t speed, int fallback)
{
    for (std::size_t at = 0; at < std::size(kSpeeds); ++at)
        if (kSpeeds[at] == speed)
            return kLineRates[at];
    return fallback;
}

} // namespace sys
