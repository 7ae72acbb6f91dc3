// One object on the line: Begin just ahead of its first data frame, the data frames with
// up to kWindowFrames in flight, End (and the image's Verify) just after the last, and the
// answers to all of them taken as they come.

#include "flasher.h"

#include "bytes.h"
#include "data_stream.h"
#include "flasher_rules.h"

#include <algorithm>
#include <cstdio>
#include <deque>

namespace flash {

namespace {

constexpr int kDataRetries = 12; // resends without progress
// What a device may take to answer a data frame once it has reached it: it may wait for its
// flash to erase and write.
constexpr auto kDataAnswerMargin = std::chrono::milliseconds(1000);
// A device that falls behind is given longer after each time-out, for the rest of the
// object, so that resends do not keep it behind; one that says nothing for this long is
// given up.
constexpr auto kLongestDataAnswerMargin = std::chrono::milliseconds(4000);
constexpr auto kDataSilence = std::chrono::seconds(20);
constexpr auto kProgressEvery = std::chrono::milliseconds(100);
// Time left is told once the transfer has gone on this long.
constexpr auto kEstimateAfter = std::chrono::seconds(1);

std::uint16_t Distance(std::uint16_t from, std::uint16_t to) { return static_cast<std::uint16_t>(to - from); }

std::string Duration(double seconds)
{
    const auto whole = static_cast<unsigned>(seconds + 0.5);
    return std::to_string(whole / 60) + ":" + (whole % 60 < 10 ? "0" : "") + std::to_string(whole % 60);
}

} // namespace

// A data frame sent but not yet acknowledged.
struct Flasher::InFlight {
    std::string frame;
    Clock::Time leaves; // when its first byte goes on the line
    Clock::Time due;    // when its last byte has reached the device
    std::size_t from;   // payload bytes sent before it
    std::size_t taken;  // payload bytes sent once it is through
};

// A control request that goes out among the data frames without waiting for its answer:
// the device takes frames in order, so the answer comes among theirs.
struct Flasher::Riding {
    std::uint16_t sequence = 0;
    std::string frame {};
    Clock::Time due {}; // when its last byte has reached the device
    int attempts = 0;
    std::optional<Frame> answer {};
};

// One object on its way: its stream and the data frames sent but not yet acknowledged.
struct Flasher::Sending {
    DataStream stream;
    std::string what;
    bool showProgress;
    std::size_t total;
    std::deque<InFlight> window;
    std::uint16_t base = 0; // the number of window.front()
    std::size_t packed = 0; // payload bytes that the frames made so far carry
    bool through = false;   // the stream has no more chunks
    TransferFigures figures;
    // Begin goes out just ahead of the first data frame; the others follow once the device
    // has taken it. End, and Verify with it when asked, follow the last data frame.
    Riding begin {};
    bool begun = false; // Begin answered, or a data frame acknowledged
    Riding end {};
    std::optional<Riding> verify {};
    bool closing = false; // End is out, and no refusal has made it void
    int closings = 0;
    // Answers awaited: the wait grows after each time-out, for the rest of the object.
    int retries = 0; // resends without progress
    Clock::Duration margin = kDataAnswerMargin;
    Clock::Time lastProgress {};
    bool heard = false; // something came that moves the object on
    // The progress line.
    Clock::Time start {};
    Clock::Time lastShown {};
    std::size_t acknowledged = 0; // payload bytes
    std::size_t shown = 0;        // what the line said last: it never goes back
    bool finished = false;        // the line said 100%
};

void Flasher::Progress(const std::string& label, std::size_t done, std::size_t total, Clock::Time start, bool last)
{
    const Clock::Duration span = m_clock.Now() - start;
    const double seconds = Seconds(span);
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    std::string left = "estimating";
    if (last)
        left = "0:00 left";
    else if (done > 0 && span >= kEstimateAfter)
        left = Duration(static_cast<double>(total - done) / rate) + " left";
    char line[200];
    std::snprintf(line, sizeof line, "\r%s %3u%%  %zu/%zu bytes  %.1f kB/s  %s ", label.c_str(),
                  static_cast<unsigned>(total ? done * 100 / total : 100), done, total, rate / 1000, left.c_str());
    m_out << line << (last ? "\n" : "");
    m_out.flush();
    m_events->Progress(label.substr(label.find(' ') + 1), done, total, seconds);
}

std::size_t Flasher::LeftTheHost(const Sending& sending) const
{
    // Each frame's payload counts in the share of its bytes that the line has taken by now.
    const Clock::Time now = m_clock.Now();
    std::size_t done = 0;
    for (const InFlight& inFlight : sending.window) {
        if (now >= inFlight.due) {
            done = inFlight.taken;
            continue;
        }
        if (now > inFlight.leaves) {
            const double share = Seconds(now - inFlight.leaves) / Seconds(inFlight.due - inFlight.leaves);
            done = inFlight.from + static_cast<std::size_t>(static_cast<double>(inFlight.taken - inFlight.from) * share);
        }
        break;
    }
    return done;
}

void Flasher::ShowProgress(Sending& sending, bool last)
{
    if (!sending.showProgress || sending.finished || (!last && m_clock.Now() - sending.lastShown < kProgressEvery))
        return;
    sending.finished = last;
    sending.lastShown = m_clock.Now();
    sending.shown = std::max({sending.shown, sending.acknowledged, LeftTheHost(sending)});
    // 100% waits for the last Ack.
    const std::size_t done = last ? sending.total : std::min(sending.shown, sending.total > 0 ? sending.total - 1 : 0);
    Progress("Writing " + sending.what, done, sending.total, sending.start, last);
}

void Flasher::SendData(Sending& sending, InFlight& inFlight)
{
    inFlight.leaves = std::max(m_lineFreeAt, m_clock.Now());
    inFlight.due = inFlight.leaves + LineTime(inFlight.frame.size());
    sending.figures.wireBytes += inFlight.frame.size();
    // In pieces of about a progress interval's line time: the progress line moves while a
    // frame goes out at a slow rate, and a stop request is heard. The device gives up a
    // frame that a stop cut off.
    const std::size_t piece = std::max<std::size_t>(64, static_cast<std::size_t>(m_baud) / 100);
    for (std::size_t at = 0; at < inFlight.frame.size() && !m_lineFailed; at += piece) {
        if (m_cancelled())
            return;
        Send(inFlight.frame.substr(at, piece));
        ShowProgress(sending, false);
    }
    inFlight.due = m_lineFreeAt;
}

void Flasher::SendRiding(Riding& request)
{
    if (request.attempts++ > 0)
        ++m_report.answersAwaitedAgain;
    request.due = Send(request.frame);
}

Clock::Time Flasher::AnswerDeadline(const Riding& request) const
{
    return request.due + kAnswerMargin + 2 * LineTime(kFrameOverhead + kLongestIdent);
}

void Flasher::SendClosing(Sending& sending)
{
    // A round that a refusal made void is asked anew under new numbers, so that its late
    // answers are not taken for the new round's.
    if (sending.closings++ > 0) {
        sending.end = {++m_controlSequence, EncodeFrame({FrameType::End, m_controlSequence, {}})};
        if (sending.verify)
            sending.verify = Riding{++m_controlSequence, EncodeFrame({FrameType::Verify, m_controlSequence, {}})};
    }
    SendRiding(sending.end);
    if (sending.verify)
        SendRiding(*sending.verify);
    sending.closing = true;
}

int Flasher::BeginRefused(const Frame& refusal, const std::string& what)
{
    if (ReasonOf(refusal) == RefusalReason::WrongStage && Restarted())
        return Fail(kTransferFailed, "the device restarted before it received " + what + kKeepsOld);
    return Fail(kRefused, "the device refuses " + what + ": " + RefusalText(refusal) + kKeepsOld);
}

std::optional<int> Flasher::BeginAgain(Sending& sending)
{
    if (sending.begin.attempts >= kControlAttempts)
        return NoAnswer(kTransferFailed, "the device does not answer the start of " + sending.what + kKeepsOld);
    SendRiding(sending.begin);
    for (InFlight& inFlight : sending.window) {
        ++m_report.framesSentAgain;
        SendData(sending, inFlight);
    }
    // What followed the frames follows them again, under the same numbers: whichever copy
    // the device took, it ends in the same state.
    if (sending.closing) {
        sending.end.due = Send(sending.end.frame);
        if (sending.verify)
            sending.verify->due = Send(sending.verify->frame);
    }
    return std::nullopt;
}

std::optional<int> Flasher::Heard(Sending& sending, const Frame& frame)
{
    if (frame.sequence == sending.begin.sequence && (frame.type == FrameType::Ack || frame.type == FrameType::Refused)) {
        // Asked again, Begin may be refused by a device that has taken the object whole
        // since: only its first answer counts.
        if (sending.begun)
            return std::nullopt;
        if (frame.type == FrameType::Refused)
            return BeginRefused(frame, sending.what);
        sending.begun = sending.heard = true;
        return std::nullopt;
    }
    if (frame.sequence == sending.end.sequence && (frame.type == FrameType::Done || frame.type == FrameType::Refused)) {
        sending.heard = true;
        if (frame.type == FrameType::Refused && !sending.begun)
            return std::nullopt; // Begin did not arrive: asked again, End goes with it
        if (frame.type == FrameType::Refused && !sending.window.empty()) {
            sending.closing = false; // frames were still missing: asked again once they are in
            return std::nullopt;
        }
        if (frame.type == FrameType::Done) { // the device has every frame
            sending.window.clear();
            sending.acknowledged = sending.total;
        }
        sending.end.answer = frame;
        return std::nullopt;
    }
    if (sending.verify && frame.sequence == sending.verify->sequence &&
        (frame.type == FrameType::Verified || frame.type == FrameType::Refused)) {
        // Asked before End was answered, it counts only when End was.
        if (sending.end.answer && sending.end.answer->type == FrameType::Done)
            sending.verify->answer = frame;
        sending.heard = true;
        return std::nullopt;
    }
    const std::uint16_t ahead = Distance(sending.base, frame.sequence);
    if (frame.type == FrameType::Ack && ahead >= 1 && ahead <= sending.window.size()) {
        sending.acknowledged = sending.window[ahead - 1].taken;
        sending.window.erase(sending.window.begin(), sending.window.begin() + ahead);
        sending.base = frame.sequence;
        sending.begun = sending.heard = true;
        sending.retries = 0;
        sending.lastProgress = m_clock.Now();
    } else if (frame.type == FrameType::Nak && ahead < sending.window.size()) {
        sending.begun = sending.heard = true;
        ++m_report.framesSentAgain;
        SendData(sending, sending.window[ahead]); // that one alone: the device keeps those after it
        if (++sending.retries > kDataRetries)
            return Fail(kTransferFailed, "too many damaged frames while sending " + sending.what + kKeepsOld);
    } else if (frame.type == FrameType::Refused && ahead == 0 && !sending.begun && ReasonOf(frame) == RefusalReason::Incomplete) {
        // The frame that went with Begin came to a device that takes no object: Begin did
        // not arrive (had the device refused it, that answer would have come first).
        sending.heard = true;
        return BeginAgain(sending);
    } else if (frame.type == FrameType::Refused && ahead < sending.window.size() && sending.begun) {
        // Data is refused as incomplete only by a device that no longer receives the object.
        if (ReasonOf(frame) == RefusalReason::Incomplete)
            return Fail(kTransferFailed, "the device restarted while receiving " + sending.what + kKeepsOld);
        return Fail(kTransferFailed, "the device rejects the data of " + sending.what + ": " + RefusalText(frame) + kKeepsOld);
    }
    return std::nullopt;
}

int Flasher::Transfer(Sending& sending)
{
    sending.start = sending.lastShown = m_clock.Now();
    if (sending.showProgress)
        Progress("Writing " + sending.what, 0, sending.total, sending.start, false);
    sending.lastProgress = sending.start;
    SendRiding(sending.begin);
    for (;;) {
        if (m_cancelled())
            return Fail(kCancelled, std::string("stopped") + kKeepsOld);
        // One frame goes with Begin: should Begin be lost, that one frame is lost with it.
        const std::size_t room = sending.begun ? kWindowFrames : 1;
        while (!sending.through && sending.window.size() < room && !m_cancelled()) {
            std::optional<std::string> chunk = sending.stream.Next();
            if (!chunk) {
                sending.through = true;
                break;
            }
            sending.figures.streamBytes += chunk->size();
            const auto number = static_cast<std::uint16_t>(sending.base + sending.window.size());
            // Packing takes in the payload ahead of the chunks: a chunk counts for the payload
            // in the proportion that packing has made of it so far.
            const double payloadPerByte = static_cast<double>(sending.stream.Taken()) /
                                          static_cast<double>(std::max<std::size_t>(sending.stream.Made(), 1));
            const std::size_t carried = std::min(
                sending.stream.Taken(),
                sending.packed + static_cast<std::size_t>(static_cast<double>(chunk->size()) * payloadPerByte));
            sending.through = chunk->size() < kDataChunk; // a short chunk ends the stream
            sending.window.push_back({EncodeFrame({FrameType::Data, number, *chunk}), {}, {}, sending.packed, carried});
            sending.packed = carried;
            SendData(sending, sending.window.back());
        }
        // End follows the last data frame at once; asked again, only once every frame is in.
        if (sending.through && !sending.closing && !sending.end.answer && !m_cancelled() &&
            (sending.closings == 0 || sending.window.empty()))
            SendClosing(sending);
        if (m_lineFailed)
            return Fail(kTransferFailed, "the serial line failed while sending " + sending.what + kKeepsOld);
        const bool ended = sending.end.answer.has_value();
        if (ended && (!sending.verify || sending.verify->answer || sending.end.answer->type != FrameType::Done ||
                      m_clock.Now() >= AnswerDeadline(*sending.verify)))
            break;

        // A write may have waited for room on the line past the deadline: what the device
        // answered meanwhile is read before anything counts as late.
        const Clock::Time deadline =
            ended                     ? AnswerDeadline(*sending.verify)
            : !sending.window.empty() ? sending.window.front().due + sending.margin + 2 * LineTime(kFrameOverhead)
            : !sending.begun          ? AnswerDeadline(sending.begin)
                                      : AnswerDeadline(sending.verify ? *sending.verify : sending.end);
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - m_clock.Now()).count();
        // The progress line moves on, and a stop request is heard, while the answer is awaited.
        left = std::min<long long>(left, std::chrono::milliseconds(kProgressEvery).count());
        if (!Listen(static_cast<int>(std::max<long long>(left, 0))))
            return Fail(kTransferFailed, "the serial line failed while sending " + sending.what + kKeepsOld);
        sending.heard = false;
        while (const std::optional<Frame> frame = m_parser.Next())
            if (const std::optional<int> code = Heard(sending, *frame))
                return *code;
        const bool late = !sending.heard && !ended && m_clock.Now() >= deadline;
        if (late && !sending.window.empty()) {
            // Nothing in time: the oldest frame again, and Begin before it while unanswered.
            if (!sending.begun) {
                if (const std::optional<int> code = BeginAgain(sending))
                    return *code;
            } else {
                ++m_report.framesSentAgain;
                SendData(sending, sending.window.front());
            }
            sending.margin = std::min<Clock::Duration>(2 * sending.margin, kLongestDataAnswerMargin);
            if (++sending.retries > kDataRetries || m_clock.Now() - sending.lastProgress > kDataSilence)
                return Fail(kTransferFailed, "the device stopped answering while receiving " + sending.what + kKeepsOld);
        } else if (late && !sending.begun) {
            if (const std::optional<int> code = BeginAgain(sending))
                return *code;
        } else if (late && sending.closing) {
            if (sending.end.attempts >= kControlAttempts)
                return NoAnswer(kTransferFailed, "the device does not confirm that it received " + sending.what + kKeepsOld);
            SendRiding(sending.end); // asked again, End gets the same answer
            if (sending.verify)
                SendRiding(*sending.verify);
        }
        ShowProgress(sending, sending.window.empty() && sending.through);
    }
    sending.figures.seconds = Seconds(m_clock.Now() - sending.start);
    return kSuccess;
}

int Flasher::SendObject(const Image& image, const std::string& what, bool showProgress, bool verify)
{
    const Encoding encoding = m_compress ? Encoding::Deflate : Encoding::AsItIs;
    Sending sending{.stream = DataStream(image.payload, encoding), .what = what, .showProgress = showProgress,
                    .total = image.payload.size(), .window = {}, .figures = {}};
    const std::uint16_t begin = ++m_controlSequence;
    sending.begin = {begin, EncodeFrame({FrameType::Begin, begin, EncodeBegin({image.header, encoding, image.signature})})};
    const std::uint16_t end = ++m_controlSequence;
    sending.end = {end, EncodeFrame({FrameType::End, end, {}})};
    if (verify) {
        const std::uint16_t readBack = ++m_controlSequence;
        sending.verify = Riding{readBack, EncodeFrame({FrameType::Verify, readBack, {}})};
    }
    if (const int code = Transfer(sending))
        return code;
    if (showProgress) {
        m_figures.streamBytes = sending.figures.streamBytes;
        m_figures.wireBytes = sending.figures.wireBytes;
        m_figures.seconds = sending.figures.seconds;
    }
    m_verified = sending.verify ? sending.verify->answer : std::nullopt;

    const Frame& done = *sending.end.answer;
    if (done.type == FrameType::Refused && ReasonOf(done) == RefusalReason::NotAuthentic)
        return Fail(kRefused, "the device refuses " + what + ": " + RefusalText(done) + kKeepsOld);
    if (done.type == FrameType::Refused && ReasonOf(done) == RefusalReason::Incomplete && Restarted())
        return Fail(kTransferFailed, "the device restarted while receiving " + what + kKeepsOld);
    if (done.type == FrameType::Refused)
        return Fail(kTransferFailed, "the device did not receive " + what + " whole: " + RefusalText(done) + kKeepsOld);
    if (done.payload.size() != 4 || GetU32(done.payload, 0) != image.header.payloadCrc)
        return Fail(kTransferFailed, "the device received " + what + " damaged (checksum mismatch)" + kKeepsOld);
    return kSuccess;
}

} // namespace flash
