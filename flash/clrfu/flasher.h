#pragma once
// The host's side of an update: find the device, load the two loaders, write the image
// with a window of frames in flight, verify it, commit it, restart the device.

#include "clock.h"
#include "image_format.h"
#include "protocol.h"
#include "run_events.h"

#include <functional>
#include <ostream>
#include <string>

namespace flash {

// The line to the device.
class Line {
public:
    virtual ~Line() = default;
    virtual bool Write(const std::string& bytes) = 0;
    // What arrives within timeoutMs (empty: nothing came); failed when the line broke.
    virtual std::string Read(int timeoutMs, bool& failed) = 0;
};

enum ExitCode {
    kSuccess = 0,
    kUsage = 1,
    kBadFile = 2,
    kPortUnusable = 3,
    kNoDevice = 4,
    kTransferFailed = 5,
    kVerifyFailed = 6,
    kRefused = 7,
    kCancelled = 8,
    kDidNotStart = 9, // the new firmware did not start, and the device went back to the old one
};

struct FlashJob {
    Image firmware, coldLoader, pilotLoader;
    std::string imageName;
    bool verify = false;
    bool compress = true;
    int baud = 115200;
};

// Of the firmware image's transfer.
struct TransferFigures {
    std::size_t imageBytes = 0;  // image bytes written
    std::size_t streamBytes = 0; // what the data frames carried of it, packed or not
    std::size_t wireBytes = 0;   // the data frames on the line, resends included
    double seconds = 0;          // from its first data frame to the last one acknowledged
};

// What a run learnt of the device, and how it ended, for the run log.
struct DeviceReport {
    std::string model;  // as the device names itself; empty when none answered
    std::string before; // the firmware it booted when found ("(none)": none)
    std::string after;  // what it boots as the run ends, as far as the run can tell
    std::string result; // how the run ended, in its last message's words
    std::string serial; // its serial number, printable; empty when it has none
    int framesSentAgain = 0;     // data frames that had no Ack in time or were asked for again, Resets not heard
    int answersAwaitedAgain = 0; // requests asked again because no answer came in time
};

class Flasher {
public:
    // cancelled is asked between frames and while an answer is awaited; out receives the
    // progress and what the device says, errors why the run failed.
    Flasher(Line& line, const Clock& clock, std::ostream& out, std::ostream& errors, std::function<bool()> cancelled);

    // Where the run's course goes for a program to read, beside out.
    void TellEvents(RunEvents& events) { m_events = &events; }
    int Run(const FlashJob& job);
    const TransferFigures& Figures() const { return m_figures; }
    const DeviceReport& Report() const { return m_report; }

private:
    struct InFlight;
    struct Sending;
    struct Riding;

    Clock::Time Send(const std::string& frame);
    // Takes in what the device sends within the time; false when the line failed.
    bool Listen(int timeoutMs);
    // A stoppable request gives up when the user asks to stop.
    std::optional<Frame> Request(FrameType type, const std::string& payload, FrameType answer, int attempts,
                                 bool stoppable = true);
    std::optional<Frame> Await(std::uint16_t sequence, FrameType answer, Clock::Time deadline, bool stoppable);
    int Find(const FlashJob& job, Ident& ident);
    // With verify, the device is asked to read the image back as soon as it has it whole.
    int SendObject(const Image& image, const std::string& label, bool showProgress, bool verify = false);
    int Transfer(Sending& sending);
    void SendRiding(Riding& request);
    // What the device answered while an object went out; a code when that ends the run.
    std::optional<int> Heard(Sending& sending, const Frame& frame);
    int BeginRefused(const Frame& refusal, const std::string& what);
    // Begin again, with the frame that went with it; a code when it was asked too often.
    std::optional<int> BeginAgain(Sending& sending);
    // The object's End, and its Verify when asked, once its last data frame is out.
    void SendClosing(Sending& sending);
    Clock::Time AnswerDeadline(const Riding& request) const;
    int Finish(const FlashJob& job, const Ident& ident);
    // After the Reset: which firmware the device runs, once its trial boot is over.
    int AwaitRestart(const FlashJob& job, const Ident& ident);
    void Progress(const std::string& label, std::size_t done, std::size_t total, Clock::Time start, bool last);
    // The payload bytes of the frames in flight that have left the host by now, at the
    // line's rate.
    std::size_t LeftTheHost(const Sending& sending) const;
    // Shows the progress line when it is due, or the last one.
    void ShowProgress(Sending& sending, bool last);
    void SendData(Sending& sending, InFlight& inFlight);
    // Asks the device which stage it runs: true when it went back to an earlier one.
    bool Restarted();
    int Fail(int code, const std::string& message);
    int NoAnswer(int code, const std::string& message);
    Clock::Duration LineTime(std::size_t bytes) const;

    Line& m_line;
    const Clock& m_clock;
    std::ostream& m_out;
    std::ostream& m_errors;
    std::function<bool()> m_cancelled;
    NoRunEvents m_noEvents;
    RunEvents* m_events = &m_noEvents;
    FrameParser m_parser;
    std::uint16_t m_controlSequence = 0x8000; // apart from the data frames' numbers
    int m_baud = 115200;
    Stage m_stage = Stage::BootRom; // what the device runs, as far as this run has brought it
    bool m_compress = true;
    bool m_lineFailed = false;
    Clock::Time m_lineFreeAt {}; // when what was written so far has left on the line
    TransferFigures m_figures;
    std::optional<Frame> m_verified; // the answer to the Verify asked with the image's End
    DeviceReport m_report;
};

} // namespace flash
