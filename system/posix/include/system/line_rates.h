#pragma once
// The line rates (sys::kLineRates) as the system's line settings name them, both ways:
// for the programs that set a rate and those that read one.

#include <termios.h>

namespace sys {

// The setting for bitsPerSecond; B0 when the system has none for it.
speed_t SpeedOfRate(int bitsPerSecond);
// The bits per second of a setting; fallback when it is none of the table's.
int RateOfSpeed(speed_t speed, int fallback);

} // namespace sys
