#pragma once
// What both parts of the host's side of an update hold to: how long a request waits for
// its answer and how often it is asked, and how a refusal reads.

#include "clock.h"
#include "protocol.h"

#include <chrono>
#include <string>

namespace flash {

inline constexpr int kControlAttempts = 8; // outlasts a stall of two seconds
// What the device may take to answer a request once it has reached it.
inline constexpr auto kAnswerMargin = std::chrono::milliseconds(250);
inline constexpr const char* kKeepsOld = "; the device keeps its old firmware";

inline double Seconds(Clock::Duration span) { return std::chrono::duration<double>(span).count(); }

inline std::string RefusalText(const Frame& frame)
{
    return frame.payload.size() > 1 ? PrintableText(frame.payload.substr(1)) : std::string("no reason given");
}

inline RefusalReason ReasonOf(const Frame& refusal)
{
    return refusal.payload.empty() ? RefusalReason {} : static_cast<RefusalReason>(refusal.payload[0]);
}

} // namespace flash
