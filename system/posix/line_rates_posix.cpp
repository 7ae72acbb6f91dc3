#include "system/line_rates.h"

namespace sys {

namespace {

struct Rate {
    int bitsPerSecond;
    speed_t speed;
};

constexpr Rate kRates[] = {{1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},    {19200, B19200},
                           {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400}};

} // namespace

speed_t SpeedOfRate(int bitsPerSecond)
{
    for (const Rate& rate : kRates)
        if (rate.bitsPerSecond == bitsPerSecond)
            return rate.speed;
    return B0;
}

int RateOfSpeed(speed_t speed, int fallback)
{
    for (const Rate& rate : kRates)
        if (rate.speed == speed)
            return rate.bitsPerSecond;
    return fallback;
}

} // namespace sys
