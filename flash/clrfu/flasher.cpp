#include "flasher.h"

#include "bytes.h"
#include "data_stream.h"

#include <algorithm>
#include <cstdio>
#include <deque>

namespace flash {

namespace {

constexpr int kSyncAttempts = 25;
constexpr int kControlAttempts = 8; // outlasts a stall of two seconds
constexpr int kDataRetries = 12;    // resends without progress
// What the device may take to answer once a frame has reached it; a data frame may wait
// for its flash to erase and write.
constexpr auto kAnswerMargin = std::chrono::milliseconds(250);
constexpr auto kDataAnswerMargin = std::chrono::milliseconds(1000);
// A device that falls behind is given longer after each time-out, for the rest of the
// object, so that resends do not keep it behind; one that says nothing for this long is
// given up.
constexpr auto kLongestDataAnswerMargin = std::chrono::milliseconds(4000);
constexpr auto kDataSilence = std::chrono::seconds(20);
constexpr auto kProgressEvery = std::chrono::milliseconds(100);
// Time left is told once the transfer has gone on this long.
constexpr auto kEstimateAfter = std::chrono::seconds(1);
// A new firmware that hangs is restarted by the device's watchdog within a few seconds;
// the device then says which firmware it went back to.
constexpr auto kRestartWait = std::chrono::seconds(15);
// Longer than any pause between the bytes of one frame.
constexpr auto kQuietLine = std::chrono::milliseconds(100);
const char* const kKeepsOld = "; the device keeps its old firmware";

double Seconds(Clock::Duration span) { return std::chrono::duration<double>(span).count(); }

std::string RefusalText(const Frame& frame)
{
    return frame.payload.size() > 1 ? PrintableText(frame.payload.substr(1)) : std::string("no reason given");
}

RefusalReason ReasonOf(const Frame& refusal)
{
    return refusal.payload.empty() ? RefusalReason {} : static_cast<RefusalReason>(refusal.payload[0]);
}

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
};

Flasher::Flasher(Line& line, const Clock& clock, std::ostream& out, std::ostream& errors, std::function<bool()> cancelled)
    : m_line(line), m_clock(clock), m_out(out), m_errors(errors), m_cancelled(std::move(cancelled))
{
}

Clock::Duration Flasher::LineTime(std::size_t bytes) const
{
    // Ten bit times a byte on an 8N1 line.
    return std::chrono::microseconds(static_cast<long long>(bytes) * 10'000'000LL / m_baud);
}

Clock::Time Flasher::Send(const std::string& frame)
{
    const Clock::Time now = m_clock.Now();
    if (!m_line.Write(frame))
        m_lineFailed = true;
    m_lineFreeAt = std::max(m_lineFreeAt, now) + LineTime(frame.size());
    return m_lineFreeAt;
}

bool Flasher::Listen(int timeoutMs)
{
    bool failed = false;
    const std::string heard = m_line.Read(timeoutMs, failed);
    if (heard.empty() && std::chrono::milliseconds(timeoutMs) >= kQuietLine)
        m_parser.LineIdle(); // an answer cut off by a device that restarted is not waited for
    m_parser.Feed(heard);
    return !failed;
}

int Flasher::NoAnswer(int code, const std::string& message)
{
    // A stop asked for by the user is not the device's silence, nor is a broken line.
    if (m_cancelled())
        return Fail(kCancelled, std::string("stopped") + kKeepsOld);
    if (m_lineFailed)
        return Fail(code, "the serial line failed: " + message);
    return Fail(code, message);
}

int Flasher::Fail(int code, const std::string& message)
{
    m_out << "\n"; // ends a line of progress
    m_out.flush();
    m_errors << "clRFU: " << message << "\n";
    m_errors.flush();
    m_report.result = message;
    return code;
}

std::optional<Frame> Flasher::Await(std::uint16_t sequence, FrameType answer, Clock::Time deadline, bool stoppable)
{
    for (bool late = false;; ) {
        while (const std::optional<Frame> frame = m_parser.Next()) {
            if (frame->sequence == sequence && (frame->type == answer || frame->type == FrameType::Refused))
                return frame;
        }
        if (late || (stoppable && m_cancelled()))
            return std::nullopt;
        // Past the deadline, what has come meanwhile is still looked at, once.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - m_clock.Now()).count();
        late = left <= 0;
        if (!Listen(static_cast<int>(std::max<long long>(left, 0)))) {
            m_lineFailed = true;
            return std::nullopt;
        }
    }
}

std::optional<Frame> Flasher::Request(FrameType type, const std::string& payload, FrameType answer, int attempts,
                                      bool stoppable)
{
    const std::uint16_t sequence = ++m_controlSequence;
    const std::string bytes = EncodeFrame({type, sequence, payload});
    for (int attempt = 0; attempt < attempts && !m_lineFailed && !(stoppable && m_cancelled()); ++attempt) {
        if (attempt > 0)
            ++m_report.answersAwaitedAgain;
        const Clock::Time due = Send(bytes);
        if (m_lineFailed)
            break;
        const Clock::Time deadline = due + kAnswerMargin + 2 * LineTime(kFrameOverhead + kLongestIdent);
        if (std::optional<Frame> reply = Await(sequence, answer, deadline, stoppable))
            return reply;
    }
    return std::nullopt;
}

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
    if (!sending.showProgress || (!last && m_clock.Now() - sending.lastShown < kProgressEvery))
        return;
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

bool Flasher::Restarted()
{
    // Only a restart takes a device back to an earlier stage than the one it had reached.
    const std::optional<Frame> identity = Request(FrameType::Sync, {}, FrameType::Ident, kControlAttempts);
    Ident ident {};
    return identity && identity->type == FrameType::Ident && DecodeIdent(identity->payload, ident) && ident.stage < m_stage;
}

int Flasher::Find(const FlashJob& job, Ident& ident)
{
    m_out << "Looking for the Vandrel at " << job.baud << " bit/s ... ";
    m_out.flush();
    const std::optional<Frame> identity = Request(FrameType::Sync, {}, FrameType::Ident, kSyncAttempts);
    if (!identity)
        return NoAnswer(kNoDevice, "no Vandrel answers on this port at " + std::to_string(job.baud) +
                                       " bit/s; check the cable, the programming jumper and the rate");
    if (identity->type != FrameType::Ident || !DecodeIdent(identity->payload, ident))
        return Fail(kNoDevice, "a device answers on this port, but not as a Vandrel does (an identification of " +
                                   std::to_string(identity->payload.size()) +
                                   " bytes, which does not read as one); nothing was written");
    if (ident.model >= kModelCount)
        return Fail(kRefused, "the device says it is model number " + std::to_string(ident.model) +
                                  ", which this utility does not know; nothing was written");
    if (ident.stage > Stage::Pilot)
        return Fail(kRefused, "the device says it runs stage " + std::to_string(static_cast<int>(ident.stage)) +
                                  ", which this utility does not know; nothing was written");
    m_report.model = ModelName(ident.model);
    m_report.before = ident.runningVersion.empty() ? "(none)" : PrintableText(ident.runningVersion);
    m_report.after = m_report.before;
    m_report.serial = PrintableText(ident.serial);
    m_out << "found " << m_report.model;
    if (!m_report.serial.empty())
        m_out << ", serial number " << m_report.serial;
    m_out << ", running firmware " << m_report.before << ", flash " << ident.flashSize / 1024 << " KiB\n";
    m_events->Found(m_report, ident.stage, ident.flashSize);
    if (ident.model != job.firmware.header.model)
        return Fail(kRefused, job.imageName + " is firmware for a " + ModelName(job.firmware.header.model) +
                                  ", but the device is a " + ModelName(ident.model) + "; nothing was written");
    if (job.firmware.header.length > ident.flashSize)
        return Fail(kRefused, job.imageName + " holds " + std::to_string(job.firmware.header.length) +
                                  " bytes, more than the device's flash of " + std::to_string(ident.flashSize) +
                                  "; nothing was written");
    return kSuccess;
}

int Flasher::Finish(const FlashJob& job, const Ident& ident)
{
    if (job.verify) {
        m_out << "Verifying ... ";
        // Asked with the image's End; asked here only when that answer did not come.
        const std::optional<Frame> verified =
            m_verified ? m_verified : Request(FrameType::Verify, {}, FrameType::Verified, kControlAttempts);
        if (!verified)
            return NoAnswer(kVerifyFailed, std::string("the device did not answer the request to read the image back") + kKeepsOld);
        if (verified->type != FrameType::Verified || verified->payload.size() != 4)
            return Fail(kVerifyFailed, "the device cannot read the image back: " + RefusalText(*verified) + kKeepsOld);
        if (GetU32(verified->payload, 0) != job.firmware.header.payloadCrc)
            return Fail(kVerifyFailed, "the image on the device differs from " + job.imageName + kKeepsOld);
        m_out << "the image on the device matches\n";
    }

    if (m_cancelled())
        return Fail(kCancelled, std::string("stopped") + kKeepsOld);
    // Once the device is asked to boot the new image, a stop request waits for its answer:
    // only the answer tells which image it boots.
    const std::string version = PrintableText(job.firmware.header.version);
    const std::optional<Frame> committed = Request(FrameType::Commit, {}, FrameType::Committed, kControlAttempts, false);
    if (!committed) {
        m_report.after = m_report.before + " or " + version;
        return Fail(kTransferFailed, std::string(m_lineFailed ? "the serial line failed: " : "") +
                                         "the device did not answer the request to boot the new image; it boots the "
                                         "old image or the new one, whole either way");
    }
    if (committed->type != FrameType::Committed)
        return Fail(kTransferFailed, "the device did not take the new image: " + RefusalText(*committed) + kKeepsOld);
    Send(EncodeFrame({FrameType::Reset, ++m_controlSequence, {}}));
    return AwaitRestart(job, ident);
}

int Flasher::AwaitRestart(const FlashJob& job, const Ident& ident)
{
    const std::string version = PrintableText(job.firmware.header.version);
    m_out << "Restarting the device on firmware " << version << " ... ";
    m_out.flush();
    // Bounded, and not stoppable: only the answer tells which image the device boots.
    const Clock::Time deadline = m_clock.Now() + kRestartWait;
    std::optional<Ident> after;
    while (!after && !m_lineFailed && m_clock.Now() < deadline) {
        // Asked again under one number, so that a late answer still counts.
        const std::optional<Frame> answer = Request(FrameType::Sync, {}, FrameType::Ident, kSyncAttempts, false);
        Ident heard {};
        if (!answer || answer->type != FrameType::Ident || !DecodeIdent(answer->payload, heard))
            continue; // starting, or hung until its watchdog restarts it
        if (heard.bootState == BootState::OnTrial) { // the Reset did not reach it
            ++m_report.framesSentAgain;
            Send(EncodeFrame({FrameType::Reset, ++m_controlSequence, {}}));
        }
        else
            after = heard;
    }
    if (!after) {
        m_report.after = version + " or " + m_report.before;
        return Fail(kTransferFailed, std::string(m_lineFailed ? "the serial line failed: " : "") +
                                         "the device did not say which firmware it runs after its restart; it boots " +
                                         version + ", or " + m_report.before + " if " + version + " does not start");
    }
    const std::string running = after->runningVersion.empty() ? "(none)" : PrintableText(after->runningVersion);
    m_report.after = running;
    if (after->bootState == BootState::Reverted)
        return Fail(kDidNotStart, "firmware " + version + " did not start; the device went back to " + running);
    if (running != version)
        return Fail(kTransferFailed, "after its restart the device runs firmware " + running + ", not " + version);
    m_out << "done\n";
    m_report.result = "update successful";
    m_out << "Update successful: the " << ModelName(ident.model) << " now runs firmware " << version << ".\n";
    m_out.flush();
    return kSuccess;
}

int Flasher::Run(const FlashJob& job)
{
    m_baud = job.baud;
    m_compress = job.compress;
    m_report = {};
    m_verified.reset();
    Ident ident {};
    if (const int code = Find(job, ident))
        return code;
    m_stage = ident.stage;

    if (ident.stage == Stage::BootRom) {
        m_out << "Loading the cold loader " << PrintableText(job.coldLoader.header.version) << " ... ";
        if (const int code = SendObject(job.coldLoader, "the cold loader", false))
            return code;
        m_stage = Stage::ColdLoader;
        m_out << "done\n";
    }
    if (ident.stage != Stage::Pilot) {
        m_out << "Loading the pilot loader " << PrintableText(job.pilotLoader.header.version) << " ... ";
        if (const int code = SendObject(job.pilotLoader, "the pilot loader", false))
            return code;
        m_stage = Stage::Pilot;
        m_out << "done\n";
    }

    m_figures = {};
    m_figures.imageBytes = job.firmware.payload.size();
    if (const int code = SendObject(job.firmware, job.imageName, true, job.verify))
        return code;
    return Finish(job, ident);
}

} // namespace flash
