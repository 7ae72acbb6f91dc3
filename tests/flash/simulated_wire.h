#pragma once
// The line between clRFU's Flasher and a simulated Vandrel in one process, on a clock of
// its own: a write takes the line's time, as on a port with no room to spare, and waiting
// for an answer that cannot come moves the clock on at once. The device's faults are made as the simulator makes them;
// the host's own are the line cut and the user stopping clRFU.

#include "clock.h"
#include "device.h"
#include "fault_injector.h"
#include "flasher.h"

#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class FakeClock final : public flash::Clock {
public:
    Time Now() const override { return m_now; }
    void Advance(Duration span) { m_now += span; }

private:
    Time m_now {};
};

// Where the host's frames begin, write by write: a data frame may go out in pieces.
class FrameStarts {
public:
    // The type of the frame that these bytes begin; nothing when they go on with one.
    std::optional<flash::FrameType> Next(const std::string& bytes);
    // Of the frame begun last, in bytes.
    std::size_t Size() const { return m_size; }

private:
    std::size_t m_size = 0;
    std::size_t m_left = 0; // of that frame, still to come
};

class SimulatedWire final : public flash::Line {
public:
    struct Written {
        long long at; // byte of the line where the frame starts
        flash::FrameType type;
        std::size_t size;
    };

    SimulatedWire(flash::Device& device, FakeClock& clock, int baud, std::vector<flash::Fault> faults = {},
                  long long cutAt = -1);

    // The device answers this much later than it could: it has fallen behind the line.
    void Lag(flash::Clock::Duration lag) { m_lag = lag; }

    bool Write(const std::string& bytes) override;
    std::string Read(int timeoutMs, bool& failed) override;

    long long Sent() const { return m_sent; }
    const std::vector<Written>& Frames() const { return m_frames; }

private:
    flash::Device& m_device;
    FakeClock& m_clock;
    int m_baud;
    flash::FaultInjector m_faults;
    long long m_cutAt;
    long long m_sent = 0;
    bool m_cut = false;
    flash::Clock::Time m_stalledUntil {};
    flash::Clock::Duration m_lag {};
    struct Reply {
        flash::Clock::Time at; // when it reaches the host
        std::string bytes;
    };
    std::deque<Reply> m_replies;
    std::vector<Written> m_frames;
    FrameStarts m_starts;
};
