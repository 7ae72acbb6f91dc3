#pragma once
// A bounded wait for a lock that another program holds: the settings, the COM map and the
// run log are shared with programs that other users may start, and none of them may keep
// an update waiting for ever. The wait asks a clock that tests can move.

#include <chrono>
#include <functional>

namespace sys {

class WaitClock {
public:
    using Time = std::chrono::steady_clock::time_point;
    virtual ~WaitClock() = default;
    virtual Time Now() const = 0;
    virtual void Pause(std::chrono::milliseconds length) const = 0;
};

// The machine's own clock.
const WaitClock& SystemWaitClock();

// How long a lock is waited for before the work that needs it is given up.
inline constexpr std::chrono::seconds kLockPatience {5};

// Tries tryLock until it succeeds (true) or kLockPatience has passed on clock (false).
bool WaitForLock(const std::function<bool()>& tryLock, const WaitClock& clock);

} // namespace sys
