#pragma once
// A device on a fake clock that answers Sync with the identification it is given, and
// nothing else: reading waits the whole time asked when nothing comes.

#include "flasher.h"
#include "protocol.h"
#include "simulated_wire.h"

#include <string>
#include <utility>

class IdentifyingDevice final : public flash::Line {
public:
    // answersFrom: the Sync (1st, 2nd, ...) from which on it answers; 0: it never does.
    IdentifyingDevice(FakeClock& clock, std::string ident, int answersFrom = 1)
        : m_clock(clock), m_ident(std::move(ident)), m_answersFrom(answersFrom)
    {
    }
    bool Write(const std::string& bytes) override
    {
        m_parser.Feed(bytes);
        while (const auto frame = m_parser.Next())
            if (frame->type == flash::FrameType::Sync && m_answersFrom > 0 && ++m_syncs >= m_answersFrom)
                m_replies += flash::EncodeFrame({flash::FrameType::Ident, frame->sequence, m_ident});
        return true;
    }
    std::string Read(int timeoutMs, bool& failed) override
    {
        failed = false;
        if (m_replies.empty())
            m_clock.Advance(std::chrono::milliseconds(timeoutMs));
        return std::exchange(m_replies, {});
    }

private:
    FakeClock& m_clock;
    std::string m_ident;
    int m_answersFrom;
    int m_syncs = 0;
    flash::FrameParser m_parser;
    std::string m_replies;
};
