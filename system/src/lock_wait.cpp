#include "system/lock_wait.h"

#include <thread>

namespace sys {

namespace {

class SteadyWaitClock final : public WaitClock {
public:
    Time Now() const override { return std::chrono::steady_clock::now(); }
    void Pause(std::chrono::milliseconds length) const override { std::this_thread::sleep_for(length); }
};

// Short enough that a lock let go is taken at once, long enough to cost nothing.
constexpr std::chrono::milliseconds kRetryPause {20};

} // namespace

const WaitClock& SystemWaitClock()
{
    static const SteadyWaitClock clock;
    return clock;
}

bool WaitForLock(const std::function<bool()>& tryLock, const WaitClock& clock)
{
    const WaitClock::Time deadline = clock.Now() + kLockPatience;
    while (!tryLock()) {
        if (clock.Now() >= deadline)
            return false;
        clock.Pause(kRetryPause);
    }
    return true;
}

} // namespace sys
