#pragma once
// What a USB serial adapter does to the bytes it passes on: it holds them for its latency
// and hands them on in packets of at most 64 bytes. The simulator puts one of these in
// each direction for --latency-ms.

#include "clock.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace flash {

inline constexpr std::size_t kAdapterPacket = 64;

class DelayedLink {
public:
    explicit DelayedLink(Clock::Duration delay) : m_delay(delay) {}

    // Bytes taken in at now, to go on after the delay.
    void Put(const std::string& bytes, Clock::Time now);
    // The packets due by now, in the order they came.
    std::string TakeDue(Clock::Time now);
    // When the next packet is due; nothing while none waits.
    std::optional<Clock::Time> NextDue() const;

private:
    struct Packet {
        Clock::Time due;
        std::string bytes;
    };
    Clock::Duration m_delay;
    std::deque<Packet> m_packets;
};

} // namespace flash
