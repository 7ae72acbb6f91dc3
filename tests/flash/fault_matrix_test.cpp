// Every fault of the line or the device at several points of an update, and faults at
// every control frame: the device ends with the new image verified or the old one still
// bootable, and a rerun succeeds. A fault of a single byte costs no more than the frame it
// touches, and what was sent with it without waiting for an answer.

#include "device.h"
#include "flasher.h"
#include "simulated_wire.h"
#include "temp_dir.h"
#include "test_keys.h"
#include "update_bench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <sstream>

namespace {

using namespace flash;

enum class FaultKind { None, Drop, Corrupt, Duplicate, Stall, Reset, Cut, Cancel };

const char* Name(FaultKind kind)
{
    switch (kind) {
    case FaultKind::None: return "None";
    case FaultKind::Drop: return "Drop";
    case FaultKind::Corrupt: return "Corrupt";
    case FaultKind::Duplicate: return "Duplicate";
    case FaultKind::Stall: return "Stall";
    case FaultKind::Reset: return "Reset";
    case FaultKind::Cut: return "Cut";
    case FaultKind::Cancel: return "Cancel";
    }
    return "";
}

std::vector<Fault> DeviceFaults(FaultKind kind, long long at)
{
    switch (kind) {
    case FaultKind::Drop: return {{Fault::Kind::Drop, at}};
    case FaultKind::Corrupt: return {{Fault::Kind::Corrupt, at}};
    case FaultKind::Duplicate: return {{Fault::Kind::Duplicate, at}};
    case FaultKind::Stall: return {{Fault::Kind::Stall, at}};
    case FaultKind::Reset: return {{Fault::Kind::Reset, at}};
    default: return {};
    }
}

// Images that hardly pack: the image takes five data frames, the pilot two.
struct Bench : UpdateBench {
    explicit Bench(std::uint8_t model = 3) : UpdateBench(model, "1.00")
    {
        job = SignedJob("1.06", Noise(20000, 42), Noise(5000, 7), model);
    }

    int Update(FaultKind kind = FaultKind::None, long long at = -1, int cancelAfterAsks = -1)
    {
        return UpdateBench::Update(DeviceFaults(kind, at), kind == FaultKind::Cut ? at : -1, cancelAfterAsks);
    }
};

// What a clean update puts on the line.
const Bench& CleanRun()
{
    static Bench bench;
    static const int result = bench.Update();
    EXPECT_EQ(result, kSuccess) << bench.log;
    return bench;
}

TEST(FaultFree, UpdatesAndBootsTheNewImage)
{
    Bench bench;
    EXPECT_EQ(bench.Boots(), "1.00");
    EXPECT_EQ(bench.Update(), kSuccess) << bench.log;
    EXPECT_EQ(bench.Boots(), "1.06");
    const std::vector<std::string> said = bench.device.TakeMessages();
    ASSERT_GE(said.size(), 2U);
    EXPECT_EQ(said[said.size() - 2], "Vandrel4 Network booted firmware 1.06");
    EXPECT_EQ(said.back(), "firmware 1.06 confirmed itself");
    EXPECT_NE(bench.log.find("Update successful: the Vandrel4 Network now runs firmware 1.06."), std::string::npos) << bench.log;
    EXPECT_NE(bench.log.find("Writing VD4-NW.bin 100%  20000/20000 bytes"), std::string::npos) << bench.log;
}

TEST(FaultFree, AnImageForAnotherModelIsRefusedBeforeAnythingIsWritten)
{
    Bench bench;
    bench.job.firmware = SignedImage(ImageKind::Firmware, 4, "1.06", "x");
    EXPECT_EQ(bench.Update(), kRefused);
    EXPECT_NE(bench.log.find("is firmware for a Vandrel5 Plus, but the device is a Vandrel4 Network; nothing was written"),
              std::string::npos)
        << bench.log;
    EXPECT_EQ(bench.device.CurrentStage(), Stage::BootRom); // not even a loader was sent
    EXPECT_EQ(bench.Boots(), "1.00");
}

TEST(FaultFree, AMebibyteImageFillsTheLargestFlashAndAsItIsTooAfterAPackedOne)
{
    Bench bench(7);
    bench.job.firmware = SignedImage(ImageKind::Firmware, 7, "2.00", Noise(1024 * 1024, 3));
    EXPECT_EQ(bench.Update(), kSuccess) << bench.log;
    EXPECT_EQ(bench.Boots(), "2.00");
    bench.job.compress = false;
    bench.job.firmware = SignedImage(ImageKind::Firmware, 7, "2.01", bench.job.firmware.payload);
    EXPECT_EQ(bench.Update(), kSuccess) << bench.log;
    EXPECT_EQ(bench.Boots(), "2.01");
}

// Records what clRFU had printed when the image's first data frame went out.
class WatchedLine final : public Line {
public:
    WatchedLine(Line& line, const std::ostringstream& out) : m_line(line), m_out(out) {}
    bool Write(const std::string& bytes) override
    {
        const std::optional<FrameType> type = m_starts.Next(bytes);
        m_begins += type == FrameType::Begin ? 1 : 0;
        if (m_begins == 3 && type == FrameType::Data && m_shown.empty())
            m_shown = m_out.str();
        return m_line.Write(bytes);
    }
    std::string Read(int timeoutMs, bool& failed) override { return m_line.Read(timeoutMs, failed); }
    const std::string& ShownAtTheImagesFirstFrame() const { return m_shown; }

private:
    Line& m_line;
    const std::ostringstream& m_out;
    FrameStarts m_starts;
    int m_begins = 0;
    std::string m_shown;
};

TEST(FaultFree, TheFirstProgressLineComesBeforeTheImagesFirstDataFrame)
{
    Bench bench;
    std::ostringstream out;
    SimulatedWire wire(bench.device, bench.clock, bench.job.baud);
    WatchedLine line(wire, out);
    Flasher flasher(line, bench.clock, out, out, [] { return false; });
    ASSERT_EQ(flasher.Run(bench.job), kSuccess) << out.str();
    EXPECT_NE(line.ShownAtTheImagesFirstFrame().find("\rWriting VD4-NW.bin   0%  0/20000 bytes"), std::string::npos)
        << line.ShownAtTheImagesFirstFrame();
}

class EveryRate : public ::testing::TestWithParam<int> {};

TEST_P(EveryRate, ACleanUpdateSendsEachDataFrameOnce)
{
    // Writes wait for the line here: at the slower rates the first frame's Ack is due
    // before the last frame of the window has gone, and waits unread meanwhile.
    Bench bench;
    bench.job.baud = GetParam();
    SimulatedWire wire(bench.device, bench.clock, bench.job.baud);
    std::ostringstream out;
    Flasher flasher(wire, bench.clock, out, out, [] { return false; });
    ASSERT_EQ(flasher.Run(bench.job), kSuccess) << out.str();
    const TransferFigures& figures = flasher.Figures();
    const std::size_t frames = (figures.streamBytes + kDataChunk - 1) / kDataChunk;
    EXPECT_EQ(figures.wireBytes, figures.streamBytes + frames * kFrameOverhead);
}

INSTANTIATE_TEST_SUITE_P(Rates, EveryRate, ::testing::Values(9600, 19200, 57600, 115200));

TEST(FaultFree, ADeviceThatFallsBehindIsGivenTimeNotAResendOfEveryFrame)
{
    Bench bench;
    SimulatedWire wire(bench.device, bench.clock, bench.job.baud);
    wire.Lag(std::chrono::milliseconds(1500)); // longer than the first wait for an Ack
    std::ostringstream out;
    Flasher flasher(wire, bench.clock, out, out, [] { return false; });
    ASSERT_EQ(flasher.Run(bench.job), kSuccess) << out.str();
    const TransferFigures& figures = flasher.Figures();
    EXPECT_LE(figures.wireBytes, figures.streamBytes + 3 * (kDataChunk + kFrameOverhead)) << "resent nearly every frame";
}

// Requests go out without waiting for the answers they need not wait for: a whole update
// waits for an answer six times at most (Sync; the End of each object, with the image's
// Verify; Commit; the Sync after the restart), so a line that holds what passes each way,
// as a USB serial adapter does, costs six round trips at most.
TEST(FaultFree, AnUpdateWaitsForSixAnswersAtMost)
{
    const auto wholeRun = [](std::chrono::milliseconds roundTrip) {
        Bench bench;
        SimulatedWire wire(bench.device, bench.clock, bench.job.baud);
        wire.Lag(roundTrip);
        std::ostringstream out;
        Flasher flasher(wire, bench.clock, out, out, [] { return false; });
        const flash::Clock::Time start = bench.clock.Now();
        EXPECT_EQ(flasher.Run(bench.job), kSuccess) << out.str();
        EXPECT_EQ(flasher.Report().framesSentAgain + flasher.Report().answersAwaitedAgain, 0) << out.str();
        // While End and Verify are answered, the finished progress line stays as it is.
        const std::string log = out.str();
        EXPECT_EQ(log.find("100%"), log.rfind("100%")) << log;
        return bench.clock.Now() - start;
    };
    const auto plain = wholeRun(std::chrono::milliseconds(0));
    for (const auto roundTrip : {std::chrono::milliseconds(32), std::chrono::milliseconds(64)}) {
        const auto waited = wholeRun(roundTrip) - plain;
        EXPECT_GT(waited, 5 * roundTrip);
        EXPECT_LE(waited, 6 * roundTrip + std::chrono::milliseconds(5)) << "round trips: " << static_cast<double>(waited.count()) / static_cast<double>(std::chrono::duration_cast<flash::Clock::Duration>(roundTrip).count());
    }
}

// The progress lines of the image's transfer, as each overwrites the one before.
std::vector<std::string> ProgressLines(const std::string& log)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; (at = log.find("\rWriting ", at)) != std::string::npos; ++at)
        lines.push_back(log.substr(at + 1, log.find_first_of("\r\n", at + 1) - at - 1));
    return lines;
}

unsigned PercentIn(const std::string& line)
{
    return static_cast<unsigned>(std::stoul(line.substr(line.find('%') - 3, 3)));
}

// At 9,600 bit/s the image takes some twenty seconds: the line shows it leaving.
TEST(Progress, MovesWithWhatHasLeftOnTheLineAndEstimatesTheTimeLeft)
{
    Bench bench;
    bench.job.baud = 9600;
    ASSERT_EQ(bench.Update(), kSuccess) << bench.log;
    const std::vector<std::string> lines = ProgressLines(bench.log);
    ASSERT_GT(lines.size(), 100u) << bench.log;
    EXPECT_NE(lines.front().find(" 0.0 kB/s  estimating "), std::string::npos) << lines.front();
    EXPECT_NE(lines.back().find("100%  20000/20000 bytes"), std::string::npos) << lines.back();
    for (std::size_t at = 1; at < lines.size(); ++at) {
        EXPECT_LE(PercentIn(lines[at - 1]), PercentIn(lines[at])) << lines[at - 1] << "\n" << lines[at];
        EXPECT_LE(PercentIn(lines[at]), PercentIn(lines[at - 1]) + 2) << lines[at - 1] << "\n" << lines[at];
        EXPECT_EQ(PercentIn(lines[at]) == 100, at + 1 == lines.size()) << lines[at];
    }
    // Half way through, the other half takes about as long as the first did (ten seconds).
    const auto half = std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return PercentIn(line) >= 50; });
    ASSERT_NE(half, lines.end());
    const std::size_t colon = half->find(" left");
    ASSERT_NE(colon, std::string::npos) << *half;
    const int seconds = std::stoi(half->substr(half->rfind(' ', colon - 1) + 1)) * 60 + std::stoi(half->substr(colon - 2, 2));
    EXPECT_GE(seconds, 8) << *half;
    EXPECT_LE(seconds, 13) << *half;
}

// A restart of the device while the loaders go in is told as such, never as a refusal.
TEST(Restart, WhileTheLoadersGoInIsToldAsARestart)
{
    const std::vector<SimulatedWire::Written>& frames = CleanRun().frames;
    std::vector<std::size_t> begins;
    for (std::size_t at = 0; at < frames.size(); ++at)
        if (frames[at].type == FrameType::Begin)
            begins.push_back(at);
    ASSERT_EQ(begins.size(), 3u);
    const auto resetAt = [](long long at) {
        Bench bench;
        const int result = bench.Update(FaultKind::Reset, at);
        EXPECT_TRUE(result == kSuccess || result == kTransferFailed) << result << "\n" << bench.log;
        EXPECT_EQ(bench.log.find("refuses"), std::string::npos) << bench.log;
        EXPECT_EQ(bench.Boots(), result == kSuccess ? "1.06" : "1.00");
        return bench.log;
    };
    for (std::size_t frame = begins[0]; frame <= begins[1]; ++frame)
        for (const long long at : {frames[frame].at, frames[frame].at + static_cast<long long>(frames[frame].size) - 1})
            resetAt(at);
    const auto said = [](const std::string& log, const std::string& text) { return log.find(text) != std::string::npos; };
    EXPECT_TRUE(said(resetAt(frames[begins[1]].at),
                     "clRFU: the device restarted before it received the pilot loader; the device keeps its old firmware\n"));
    EXPECT_TRUE(said(resetAt(frames[begins[1] + 1].at + 100),
                     "clRFU: the device restarted while receiving the pilot loader; the device keeps its old firmware\n"));
    EXPECT_TRUE(said(resetAt(frames[begins[2] + 2].at + 100),
                     "clRFU: the device restarted while receiving VD4-NW.bin; the device keeps its old firmware\n"));
}

struct MatrixCase {
    FaultKind kind;
    double where; // share of a clean run's bytes
};

void PrintTo(const MatrixCase& c, std::ostream* out) { *out << Name(c.kind) << " at " << c.where; }

// What a fault of one byte may cost on the line: the frame it touches and what was sent
// after it without waiting for its answer (a Begin's first data frame, and the End and
// Verify after that when it was the only one; an End's Verify; the Sync that finds a Reset
// unheard); with a data frame, End and Verify asked again, when End had gone out before the
// frame was complete.
std::size_t CostOfFaultAt(long long at)
{
    const std::vector<SimulatedWire::Written>& frames = CleanRun().frames;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (at < frames[i].at || at >= frames[i].at + static_cast<long long>(frames[i].size))
            continue;
        const auto type = [&](std::size_t index) { return index < frames.size() ? frames[index].type : FrameType::Sync; };
        if (frames[i].type == FrameType::Data)
            return frames[i].size + 2 * kFrameOverhead;
        std::size_t cost = frames[i].size;
        std::size_t after = i + 1;
        if (frames[i].type == FrameType::Begin) {
            cost += frames[after++].size; // its first data frame, then what followed it at once
            while (type(after) == FrameType::End || type(after) == FrameType::Verify)
                cost += frames[after++].size;
        } else if ((frames[i].type == FrameType::End && type(after) == FrameType::Verify) || frames[i].type == FrameType::Reset) {
            cost += frames[after].size;
        }
        return cost;
    }
    return 0;
}

void ExpectNewOrOld(Bench& bench, int result)
{
    const std::string after = bench.Boots();
    if (result == kSuccess)
        EXPECT_EQ(after, "1.06");
    else
        EXPECT_TRUE(after == "1.00" || after == "1.06") << after; // 1.06 only when the fault came after the commit
    EXPECT_EQ(bench.Update(), kSuccess) << bench.log;
    EXPECT_EQ(bench.Boots(), "1.06");
}

class FaultMatrix : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(FaultMatrix, EndsVerifiedOrWithTheOldImageAndARerunSucceeds)
{
    const long long total = CleanRun().sent;
    const long long at = static_cast<long long>(GetParam().where * static_cast<double>(total));
    const FaultKind kind = GetParam().kind;
    Bench bench;
    const int result = kind == FaultKind::Cancel ? bench.Update(FaultKind::None, -1, static_cast<int>(at / 1000))
                                                 : bench.Update(kind, at);
    std::printf("fault %-9s at byte %6lld of %lld: exit %d, %lld bytes sent\n", Name(kind), at, total, result, bench.sent);
    if (result != kSuccess)
        std::printf("  %s\n", bench.log.substr(bench.log.rfind("clRFU:")).c_str());
    if (kind == FaultKind::Drop || kind == FaultKind::Corrupt || kind == FaultKind::Duplicate) {
        EXPECT_EQ(result, kSuccess) << bench.log;
        EXPECT_LE(bench.sent, total + static_cast<long long>(CostOfFaultAt(at))) << "more resent than the frame touched";
    }
    if (kind == FaultKind::Stall) {
        EXPECT_EQ(result, kSuccess) << bench.log;
    }
    ExpectNewOrOld(bench, result);
}

std::vector<MatrixCase> Cases()
{
    std::vector<MatrixCase> cases;
    for (const FaultKind kind : {FaultKind::Drop, FaultKind::Corrupt, FaultKind::Duplicate, FaultKind::Stall,
                                 FaultKind::Reset, FaultKind::Cut, FaultKind::Cancel})
        for (const double where : {0.001, 0.1, 0.3, 0.6, 0.9, 0.999})
            cases.push_back({kind, where});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, ::testing::ValuesIn(Cases()), [](const auto& row) {
    return std::string(Name(row.param.kind)) + "At" + std::to_string(static_cast<int>(row.param.where * 1000)) + "PerMille";
});

// The run log counts what had to be sent again: a lost data frame is resent, a lost
// request asked again.
TEST(RunLogRetries, CountWhatWasSentAgainAndNothingOnACleanLine)
{
    EXPECT_EQ(CleanRun().report.framesSentAgain, 0);
    EXPECT_EQ(CleanRun().report.answersAwaitedAgain, 0);

    Bench lostSync;
    ASSERT_EQ(lostSync.Update(FaultKind::Drop, 0), kSuccess) << lostSync.log;
    EXPECT_EQ(lostSync.report.framesSentAgain, 0);
    EXPECT_EQ(lostSync.report.answersAwaitedAgain, 1);

    Bench lostData;
    ASSERT_EQ(lostData.Update(FaultKind::Drop, CleanRun().sent / 2), kSuccess) << lostData.log;
    EXPECT_EQ(lostData.report.framesSentAgain, 1);
    EXPECT_EQ(lostData.report.answersAwaitedAgain, 0);
}

// A control frame of a clean update: the count-th of its type.
struct ControlFrame {
    FrameType type;
    int count;
    const char* name;
};

void PrintTo(const ControlFrame& frame, std::ostream* out) { *out << frame.name << " " << frame.count; }

enum class ByteFault { DoubledStart, DroppedInside, CorruptedLast, StalledBefore, ResetBefore };

const char* Name(ByteFault fault)
{
    switch (fault) {
    case ByteFault::DoubledStart: return "DoubledStart";
    case ByteFault::DroppedInside: return "DroppedInside";
    case ByteFault::CorruptedLast: return "CorruptedLast";
    case ByteFault::StalledBefore: return "StalledBefore";
    case ByteFault::ResetBefore: return "ResetBefore";
    }
    return "";
}

// Control requests go out among the data frames without waiting for their answers (Begin
// just ahead of the first, End and Verify just after the last): each is hit at its start,
// inside and at its end.
class FaultAtAControlFrame : public ::testing::TestWithParam<std::tuple<ControlFrame, ByteFault>> {};

TEST_P(FaultAtAControlFrame, CostsNoMoreThanItTouchesAndLeavesTheNewOrTheOldImage)
{
    const auto& [control, fault] = GetParam();
    const SimulatedWire::Written* target = nullptr;
    int seen = 0;
    for (const SimulatedWire::Written& frame : CleanRun().frames)
        if (frame.type == control.type && seen++ == control.count)
            target = &frame;
    ASSERT_NE(target, nullptr) << "no such frame in a clean update";
    const long long last = target->at + static_cast<long long>(target->size) - 1;
    Bench bench;
    int result = 0;
    switch (fault) {
    case ByteFault::DoubledStart: result = bench.Update(FaultKind::Duplicate, target->at); break;
    case ByteFault::DroppedInside: result = bench.Update(FaultKind::Drop, target->at + 5); break;
    case ByteFault::CorruptedLast: result = bench.Update(FaultKind::Corrupt, last); break;
    case ByteFault::StalledBefore: result = bench.Update(FaultKind::Stall, target->at); break;
    case ByteFault::ResetBefore: result = bench.Update(FaultKind::Reset, target->at); break;
    }
    if (fault != ByteFault::ResetBefore) {
        EXPECT_EQ(result, kSuccess) << bench.log;
        if (fault != ByteFault::StalledBefore) {
            EXPECT_LE(bench.sent, CleanRun().sent + static_cast<long long>(CostOfFaultAt(target->at))) << bench.log;
        }
    }
    ExpectNewOrOld(bench, result);
}

// An object of one frame has its End on the line before its Begin is answered: should that
// Begin be lost, the End must not be taken for an End of the object before.
TEST(FaultAtAControlFrame, TheEndOfAnObjectWhoseBeginWasLostIsNotAnsweredForTheObjectBefore)
{
    const auto onePiecePilot = [](Bench& bench) {
        bench.job.pilotLoader = SignedImage(ImageKind::PilotLoader, kAnyModel, "pilot-3.4", std::string(1500, 'p'));
    };
    Bench clean;
    onePiecePilot(clean);
    ASSERT_EQ(clean.Update(), kSuccess) << clean.log;
    const auto pilotBegin = std::find_if(clean.frames.begin() + 2, clean.frames.end(),
                                         [](const auto& frame) { return frame.type == FrameType::Begin; });
    ASSERT_NE(pilotBegin, clean.frames.end());
    ASSERT_EQ((pilotBegin + 2)->type, FrameType::End) << "the pilot's End follows its one data frame";

    Bench lost;
    onePiecePilot(lost);
    EXPECT_EQ(lost.Update(FaultKind::Drop, pilotBegin->at + 5), kSuccess) << lost.log;
    EXPECT_EQ(lost.Boots(), "1.06");
}

INSTANTIATE_TEST_SUITE_P(ControlFrames, FaultAtAControlFrame,
                         ::testing::Combine(::testing::Values(ControlFrame{FrameType::Sync, 0, "Sync"},
                                                              ControlFrame{FrameType::Begin, 0, "BeginColdLoader"},
                                                              ControlFrame{FrameType::End, 0, "EndColdLoader"},
                                                              ControlFrame{FrameType::Begin, 1, "BeginPilot"},
                                                              ControlFrame{FrameType::End, 1, "EndPilot"},
                                                              ControlFrame{FrameType::Begin, 2, "BeginImage"},
                                                              ControlFrame{FrameType::End, 2, "EndImage"},
                                                              ControlFrame{FrameType::Verify, 0, "Verify"},
                                                              ControlFrame{FrameType::Commit, 0, "Commit"},
                                                              ControlFrame{FrameType::Reset, 0, "Reset"}),
                                            ::testing::Values(ByteFault::DoubledStart, ByteFault::DroppedInside,
                                                              ByteFault::CorruptedLast, ByteFault::StalledBefore,
                                                              ByteFault::ResetBefore)),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param).name) + Name(std::get<1>(row.param));
                         });

} // namespace

namespace {

// The line as the host sees it once the count-th frame of a type has gone out: the user
// asks to stop then, or the host hears nothing more from the device.
class AfterFrame final : public Line {
public:
    enum class Then { Nothing, Stop, Deaf };
    AfterFrame(SimulatedWire& wire, FakeClock& clock, FrameType type, int count, Then then)
        : m_wire(wire), m_clock(clock), m_type(type), m_count(count), m_then(then)
    {
    }
    bool Write(const std::string& bytes) override
    {
        if (m_starts.Next(bytes) == m_type && m_count-- == 0) {
            m_happened = true;
            m_at = m_clock.Now();
        }
        return m_wire.Write(bytes);
    }
    std::string Read(int timeoutMs, bool& failed) override
    {
        if (!(m_happened && m_then == Then::Deaf))
            return m_wire.Read(timeoutMs, failed);
        failed = false;
        m_clock.Advance(std::chrono::milliseconds(timeoutMs));
        return {};
    }
    bool StopRequested() const { return m_happened && m_then == Then::Stop; }
    // When the frame began to go out.
    FakeClock::Time At() const { return m_at; }

private:
    SimulatedWire& m_wire;
    FakeClock& m_clock;
    FrameType m_type;
    int m_count;
    Then m_then;
    FrameStarts m_starts;
    bool m_happened = false;
    FakeClock::Time m_at {};
};

struct ReportCase {
    const char* name;
    FrameType type;
    int count;
    AfterFrame::Then then;
    int exit;
    const char* after;    // what the report says the device boots
    const char* bootable; // what it boots
    const char* result;
};

void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.name; }

class Report : public ::testing::TestWithParam<ReportCase> {};

TEST_P(Report, SaysWhatTheDeviceBootsBeforeAndAfter)
{
    const ReportCase& c = GetParam();
    Bench bench;
    SimulatedWire wire(bench.device, bench.clock, bench.job.baud);
    AfterFrame line(wire, bench.clock, c.type, c.count, c.then);
    std::ostringstream out;
    Flasher flasher(line, bench.clock, out, out, [&] { return line.StopRequested(); });
    EXPECT_EQ(flasher.Run(bench.job), c.exit) << out.str();
    EXPECT_EQ(bench.Boots(), c.bootable);
    const DeviceReport& report = flasher.Report();
    EXPECT_EQ(report.model, "Vandrel4 Network");
    EXPECT_EQ(report.before, "1.00");
    EXPECT_EQ(report.after, c.after);
    EXPECT_NE(report.result.find(c.result), std::string::npos) << report.result;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Report,
    ::testing::Values(
        ReportCase{"Clean", FrameType::Reset, 0, AfterFrame::Then::Nothing, kSuccess, "1.06", "1.06", "update successful"},
        // The third Begin starts the image, after both loaders.
        ReportCase{"StoppedAsTheImageBegins", FrameType::Begin, 2, AfterFrame::Then::Stop, kCancelled, "1.00", "1.00",
                   "stopped; the device keeps its old firmware"},
        // Once asked to boot the new image, the device's answer is waited for.
        ReportCase{"StoppedAsTheBootRequestLeaves", FrameType::Commit, 0, AfterFrame::Then::Stop, kSuccess, "1.06", "1.06",
                   "update successful"},
        ReportCase{"BootRequestUnanswered", FrameType::Commit, 0, AfterFrame::Then::Deaf, kTransferFailed, "1.00 or 1.06",
                   "1.06", "it boots the old image or the new one, whole either way"}),
    [](const auto& row) { return std::string(row.param.name); });

// A stop asked for as the image's first data frame goes out at 9,600 bit/s (4.3 s of line
// time a frame) ends the run within a piece of it: the process of a closed console window
// has a few seconds to stop and write its record before the system ends it.
TEST(Stop, IsHonouredWithinAPieceOfAFrameAtASlowRate)
{
    Bench bench;
    bench.job.baud = 9600;
    SimulatedWire wire(bench.device, bench.clock, bench.job.baud);
    // The cold loader takes one data frame, the pilot two: the fourth is the image's first.
    AfterFrame line(wire, bench.clock, FrameType::Data, 3, AfterFrame::Then::Stop);
    std::ostringstream out;
    Flasher flasher(line, bench.clock, out, out, [&] { return line.StopRequested(); });
    EXPECT_EQ(flasher.Run(bench.job), kCancelled) << out.str();
    EXPECT_LT(bench.clock.Now() - line.At(), std::chrono::milliseconds(250));
    EXPECT_EQ(bench.Boots(), "1.00");
    EXPECT_EQ(flasher.Report().result, "stopped; the device keeps its old firmware");
}

} // namespace
