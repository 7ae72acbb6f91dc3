#pragma once
// The time the host's waits and progress go by: the steady clock, or in tests one that
// the simulated line moves on.

#include <chrono>

namespace flash {

class Clock {
public:
    using Time = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;
    virtual ~Clock() = default;
    virtual Time Now() const = 0;
};

class SteadyClock final : public Clock {
public:
    Time Now() const override { return std::chrono::steady_clock::now(); }
};

} // namespace flash
