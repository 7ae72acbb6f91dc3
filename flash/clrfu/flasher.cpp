/*
 * Drives one firmware update over a Line. It finds and identifies the device, loads the cold and
 * pilot loaders when its stage needs them, sends the image, optionally verifies it, commits it,
 * and waits for the device to restart on it. Each control exchange goes through Request, which
 * sends a numbered frame and lets Await wait for the answer with that number, resending up to a
 * set count. Send tracks m_lineFreeAt, when the line will have sent all queued bytes at m_baud, so
 * deadlines count from a frame's last byte. Each failure goes through Fail, which prints it,
 * records it in m_report and returns its code.
 */
#include "flasher.h"

#include "bytes.h"
#include "flasher_rules.h"

#include <algorithm>

namespace flash {

namespace {

// Waits for an identification, both at the start and after the restart.
constexpr int kSyncAttempts = 25;
// A new firmware that hangs is restarted by the device's watchdog within a few seconds;
// the device then says which firmware it went back to.
constexpr auto kRestartWait = std::chrono::seconds(15);
// Longer than any pause between the bytes of one frame.
constexpr auto kQuietLine = std::chrono::milliseconds(100);

} // namespace

Flasher::Flasher(Line& line, const Clock& clock, std::ostream& out, std::ostream& errors, std::function<bool()> cancelled)
    : m_line(line), m_clock(clock), m_out(out), m_errors(errors), m_cancelled(std::move(cancelled))
{
}

// For example, 100 bytes at 115200 bit/s: 100 * 10,000,000 / 115200 = 8680 microseconds.
Clock::Duration Flasher::LineTime(std::size_t bytes) const
{
    // Ten bit times a byte on an 8N1 line.
    return std::chrono::microseconds(static_cast<long long>(bytes) * 10'000'000LL / m_baud);
}

Clock::Time Flasher::Send(const std::string& frame)
{
    const Clock::Time now = m_clock.Now();
    // A failed write is recorded rather than returned, so callers check m_lineFailed.
    if (!m_line.Write(frame))
        m_lineFailed = true;
    // A frame queued while the line is still busy starts when the previous one ends; the returned
    // time is when its last byte has gone out.
    m_lineFreeAt = std::max(m_lineFreeAt, now) + LineTime(frame.size());
    return m_lineFreeAt;
}

bool Flasher::Listen(int timeoutMs)
{
    bool failed = false;
    const std::string heard = m_line.Read(timeoutMs, failed);
    // Only a silent wait at least as long as kQuietLine counts as idle, because shorter gaps can
    // fall inside one frame.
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
    // The message becomes the run's recorded result.
    m_report.result = message;
    return code;
}

std::optional<Frame> Flasher::Await(std::uint16_t sequence, FrameType answer, Clock::Time deadline, bool stoppable)
{
    for (bool late = false;; ) {
        while (const std::optional<Frame> frame = m_parser.Next()) {
            // Frames with another number, such as late answers to earlier requests, are dropped; a
            // Refused frame with this number also ends the wait.
            if (frame->sequence == sequence && (frame->type == answer || frame->type == FrameType::Refused))
                return frame;
        }
        // A wait that is not stoppable ends only at its deadline or on a line failure.
        if (late || (stoppable && m_cancelled()))
            return std::nullopt;
        // Past the deadline, what has come meanwhile is still looked at, once.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - m_clock.Now()).count();
        late = left <= 0;
        // Once the deadline has passed, Listen gets 0 for a last look, and late ends the loop
        // after those frames are checked; rounding up keeps a fraction of a millisecond from
        // counting as late.
        if (!Listen(static_cast<int>(std::max<long long>(left, 0)))) {
            m_lineFailed = true;
            return std::nullopt;
        }
    }
}

std::optional<Frame> Flasher::Request(FrameType type, const std::string& payload, FrameType answer, int attempts,
                                      bool stoppable)
{
    // One number serves every attempt, so a late answer to an earlier attempt still matches.
    const std::uint16_t sequence = ++m_controlSequence;
    const std::string bytes = EncodeFrame({type, sequence, payload});
    for (int attempt = 0; attempt < attempts && !m_lineFailed && !(stoppable && m_cancelled()); ++attempt) {
        if (attempt > 0)
            ++m_report.answersAwaitedAgain;
        const Clock::Time due = Send(bytes);
        if (m_lineFailed)
            break;
        // Allows the device kAnswerMargin plus twice the line time of the longest identification
        // frame, counted from when the request has gone out.
        const Clock::Time deadline = due + kAnswerMargin + 2 * LineTime(kFrameOverhead + kLongestIdent);
        if (std::optional<Frame> reply = Await(sequence, answer, deadline, stoppable))
            return reply;
    }
    return std::nullopt;
}

bool Flasher::Restarted()
{
    // Only a restart takes a device back to an earlier stage than the one it had reached.
    const std::optional<Frame> identity = Request(FrameType::Sync, {}, FrameType::Ident, kControlAttempts);
    Ident ident {};
    // Any failure to get or read an identification counts as no restart.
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
    // A Refused answer, or an identification that does not decode, means another kind of device;
    // nothing has been written at this point.
    if (identity->type != FrameType::Ident || !DecodeIdent(identity->payload, ident))
        return Fail(kNoDevice, "a device answers on this port, but not as a Vandrel does (an identification of " +
                                   std::to_string(identity->payload.size()) +
                                   " bytes, which does not read as one); nothing was written");
    // Model and stage are checked before ModelName is used for the report.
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
    // The device is reported before the checks of model and size, so it shows even when the job is
    // refused.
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
        // A verify answer must carry exactly a 4-byte CRC; anything else, a refusal included,
        // fails.
        if (verified->type != FrameType::Verified || verified->payload.size() != 4)
            return Fail(kVerifyFailed, "the device cannot read the image back: " + RefusalText(*verified) + kKeepsOld);
        // Compared with the header's payloadCrc, the CRC the device reports for the image it
        // holds.
        if (GetU32(verified->payload, 0) != job.firmware.header.payloadCrc)
            return Fail(kVerifyFailed, "the image on the device differs from " + job.imageName + kKeepsOld);
        m_out << "the image on the device matches\n";
    }

    // The last point at which a stop leaves the old firmware in place.
    if (m_cancelled())
        return Fail(kCancelled, std::string("stopped") + kKeepsOld);
    // Once the device is asked to boot the new image, a stop request waits for its answer:
    // only the answer tells which image it boots.
    const std::string version = PrintableText(job.firmware.header.version);
    const std::optional<Frame> committed = Request(FrameType::Commit, {}, FrameType::Committed, kControlAttempts, false);
    if (!committed) {
        // Without an answer, either image may boot, so the report names both.
        m_report.after = m_report.before + " or " + version;
        return Fail(kTransferFailed, std::string(m_lineFailed ? "the serial line failed: " : "") +
                                         "the device did not answer the request to boot the new image; it boots the "
                                         "old image or the new one, whole either way");
    }
    if (committed->type != FrameType::Committed)
        return Fail(kTransferFailed, "the device did not take the new image: " + RefusalText(*committed) + kKeepsOld);
    // The Reset is not awaited; AwaitRestart sends it again if the device still reports its image
    // on trial.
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
    // The deadline is checked only between Requests, each of which may itself make up to
    // kSyncAttempts waits.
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
    // Reverted means the device went back to another image, which running then names.
    if (after->bootState == BootState::Reverted)
        return Fail(kDidNotStart, "firmware " + version + " did not start; the device went back to " + running);
    // Both sides are printable text, so the comparison is of the same form.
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
    // The report and any earlier verify answer are cleared at the start of each run.
    m_report = {};
    m_verified.reset();
    Ident ident {};
    if (const int code = Find(job, ident))
        return code;
    // m_stage follows the device, so that Restarted can tell a fall back to an earlier stage.
    m_stage = ident.stage;

    // A device in its boot ROM needs both loaders, one on the cold loader needs only the pilot
    // loader, and one already in Pilot goes straight to the image.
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

    // m_figures is cleared just before the image, so it covers only the image transfer, not the
    // loaders.
    m_figures = {};
    m_figures.imageBytes = job.firmware.payload.size();
    if (const int code = SendObject(job.firmware, job.imageName, true, job.verify))
        return code;
    return Finish(job, ident);
}

} // namespace flash
