#pragma once
// A wait clock that stands still until the code under test pauses on it, and counts how
// long it was made to wait.

#include "system/lock_wait.h"

class FakeWaitClock final : public sys::WaitClock {
public:
    Time Now() const override { return m_now; }
    void Pause(std::chrono::milliseconds length) const override { m_now += length; }
    std::chrono::milliseconds Waited() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_now - Time());
    }

private:
    mutable Time m_now {};
};
