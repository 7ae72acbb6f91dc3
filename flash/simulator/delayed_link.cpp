/*
 * Cuts each Put into packets of at most kAdapterPacket bytes, each due at now plus the delay, and
 * queues them; the front is the earliest due only while Put gets times that never decrease.
 */
#include "delayed_link.h"

#include <algorithm>

namespace flash {

void DelayedLink::Put(const std::string& bytes, Clock::Time now)
{
    // For example, 130 bytes become packets of 64, 64 and 2, all due at the same time.
    for (std::size_t at = 0; at < bytes.size(); at += kAdapterPacket)
        m_packets.push_back({now + m_delay, bytes.substr(at, kAdapterPacket)});
}

std::string DelayedLink::TakeDue(Clock::Time now)
{
    std::string due;
    while (!m_packets.empty() && m_packets.front().due <= now) {
        due += m_packets.front().bytes;
        m_packets.pop_front();
    }
    return due;
}

std::optional<Clock::Time> DelayedLink::NextDue() const
{
    return m_packets.empty() ? std::nullopt : std::optional<Clock::Time>(m_packets.front().due);
}

} // namespace flash
