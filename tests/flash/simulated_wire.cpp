/*
 * Passes the host's writes to a simulated device on a fake clock, and queues each reply with the
 * time it reaches the host. Write notes where frames begin, moves the clock on by the bytes' time
 * on the line, applies faults and can cut the line at a set byte. Read returns the replies whose
 * time has come, moving the clock on when none has.
 */
#include "simulated_wire.h"

#include <algorithm>

namespace {

// As long as the simulator's own stall.
constexpr auto kStall = std::chrono::milliseconds(1500);
// The simulator's device takes a line quiet for this long as idle.
constexpr int kQuiet = 200;

} // namespace

// A frame begins only when the last frame's bytes are all spent and the write holds a full header.
// Byte 1 gives the type, and bytes 4 and 5 give a little-endian length, to which the overhead is
// added. A write that goes on with a frame only uses up what is left of it.
std::optional<flash::FrameType> FrameStarts::Next(const std::string& bytes)
{
    std::optional<flash::FrameType> type;
    if (m_left == 0 && bytes.size() >= flash::kFrameHeader) {
        const auto byte = [&](std::size_t at) { return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])); };
        type = static_cast<flash::FrameType>(bytes[1]);
        m_size = m_left = flash::kFrameOverhead + (byte(4) | byte(5) << 8);
    }
    m_left -= std::min(m_left, bytes.size());
    return type;
}

SimulatedWire::SimulatedWire(flash::Device& device, FakeClock& clock, int baud, std::vector<flash::Fault> faults,
                             long long cutAt)
    : m_device(device), m_clock(clock), m_baud(baud), m_faults(std::move(faults)), m_cutAt(cutAt)
{
}

bool SimulatedWire::Write(const std::string& bytes)
{
    if (const std::optional<flash::FrameType> type = m_starts.Next(bytes))
        m_frames.push_back({m_sent, *type, m_starts.Size()});
    if (m_cut)
        return false;
    if (m_cutAt >= 0 && m_sent + static_cast<long long>(bytes.size()) > m_cutAt) {
        // What went before the cut reaches the device: a frame cut off.
        m_cut = true;
        m_device.Receive(m_faults.Pass(bytes.substr(0, static_cast<std::size_t>(m_cutAt - m_sent))).bytes);
        // The whole write counts as sent, while the clock, stalls and resets are left as they
        // were.
        m_sent += static_cast<long long>(bytes.size());
        return false;
    }
    m_sent += static_cast<long long>(bytes.size());
    // Ten bit times per byte: 12 bytes at 115200 bit/s take 1041 microseconds.
    m_clock.Advance(std::chrono::microseconds(static_cast<long long>(bytes.size()) * 10'000'000LL / m_baud));
    const flash::FaultInjector::Passed passed = m_faults.Pass(bytes);
    if (passed.stall)
        m_stalledUntil = m_clock.Now() + kStall;
    if (passed.reset)
        m_device.PowerCycle();
    if (std::string reply = m_device.Receive(passed.bytes); !reply.empty())
        m_replies.push_back({std::max(m_clock.Now() + m_lag, m_stalledUntil), std::move(reply)});
    return true;
}

std::string SimulatedWire::Read(int timeoutMs, bool& failed)
{
    failed = m_cut;
    const flash::Clock::Time until = m_clock.Now() + std::chrono::milliseconds(timeoutMs);
    if (m_replies.empty()) { // nothing more can come: the time-out passes
        m_clock.Advance(until - m_clock.Now());
        // Only a wait of at least kQuiet ms lets the device act on a quiet line.
        return timeoutMs >= kQuiet ? m_device.LineIdle() : std::string();
    }
    if (m_replies.front().at > m_clock.Now()) { // the device says nothing for a while
        // This returns empty even when the reply is reached, so the next Read picks it up.
        m_clock.Advance(std::min(until, m_replies.front().at) - m_clock.Now());
        return {};
    }
    std::string heard;
    while (!m_replies.empty() && m_replies.front().at <= m_clock.Now()) {
        heard += m_replies.front().bytes;
        m_replies.pop_front();
    }
    return heard;
}
