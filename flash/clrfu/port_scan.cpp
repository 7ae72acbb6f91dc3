/*
 * Turns numbered port claims into scan results. Each claim becomes an Asked entry that holds its
 * line and its own FrameParser, and a Sync frame goes out on every open line. A loop then polls
 * each unfinished line in turn for a short slice, until every port is done or kScanWait has passed
 * since the first Sync. At kScanAskAgain each port that is still silent gets the Sync once more. A
 * port is done when its line fails or a matching Ident decodes, and ScanText makes one readable
 * line per port of the sorted results.
 */
#include "port_scan.h"

#include "models.h"

#include <algorithm>

namespace flash {

namespace {

// Each Line is read this long at a time, in turn, so that one silent port holds up the
// others by no more than this; never past the end of the wait, so that a scan of many
// silent ports, or on a line whose reads take longer than asked, ends when the wait does.
constexpr int kPollMs = 10;
// Every Sync carries this sequence, and only an Ident that carries it back ends a port's wait, so
// an Ident from any other exchange is passed over.
constexpr std::uint16_t kScanSequence = 0x8000;

// One port's scan: the result being built, the line it owns, and the parser that every read of
// this port is fed to.
struct Asked {
    ScannedPort port;
    std::unique_ptr<Line> line;
    FrameParser parser;
    bool done = false; // answered, or its line failed
};

void Ask(Asked& asked, const std::string& sync)
{
    if (!asked.line->Write(sync)) {
        asked.port.error = "the serial line failed";
        asked.done = true;
    }
}

void Listen(Asked& asked, int waitMs)
{
    bool failed = false;
    asked.parser.Feed(asked.line->Read(waitMs, failed));
    if (failed) {
        asked.port.error = "the serial line failed";
        asked.done = true;
        return;
    }
    // Drains every complete frame the parser holds. Anything but a matching, decodable Ident is
    // dropped, so the port stays open for a later read to bring its answer.
    while (const std::optional<Frame> frame = asked.parser.Next()) {
        Ident ident {};
        if (frame->type == FrameType::Ident && frame->sequence == kScanSequence && DecodeIdent(frame->payload, ident)) {
            asked.port.ident = ident;
            asked.done = true;
            return;
        }
    }
}

std::string Shown(const std::string& text) { return text.empty() ? "(none)" : PrintableText(text); }

} // namespace

std::vector<ScannedPort> ScanPorts(std::vector<NumberedClaim> claims, const Clock& clock)
{
    std::vector<Asked> ports;
    for (NumberedClaim& claim : claims) {
        Asked asked;
        asked.port = {claim.number, claim.claim.device, claim.claim.error, std::nullopt};
        asked.line = std::move(claim.claim.line);
        // A claim without a line is done from the start and keeps its claim error, or "cannot be
        // used" when the claim gave none, so it is never written to or read.
        asked.done = !asked.line;
        if (!asked.line && asked.port.error.empty())
            asked.port.error = "cannot be used";
        ports.push_back(std::move(asked));
    }
    const std::string sync = EncodeFrame({FrameType::Sync, kScanSequence, {}});
    for (Asked& asked : ports)
        if (!asked.done)
            Ask(asked, sync);
    const Clock::Time start = clock.Now();
    bool askedAgain = false;
    const auto waiting = [&] { return std::any_of(ports.begin(), ports.end(), [](const Asked& a) { return !a.done; }); };
    // Ends early once no port is left waiting, so a scan where every device answers at once takes
    // about one poll round, not the whole wait.
    while (waiting() && clock.Now() - start < kScanWait) {
        if (!askedAgain && clock.Now() - start >= kScanAskAgain) {
            askedAgain = true; // a Sync that met the end of another host's cut-off frame
            for (Asked& asked : ports)
                if (!asked.done)
                    Ask(asked, sync);
        }
        for (Asked& asked : ports) {
            // The time left is worked out again before each port, so a slow read on one port
            // shortens what the next one gets. With 3.2 ms left, ceil gives 4 and the poll asks
            // for 4 ms instead of kPollMs.
            const Clock::Duration left = kScanWait - (clock.Now() - start);
            if (left <= Clock::Duration::zero())
                break;
            if (!asked.done)
                Listen(asked, static_cast<int>(std::min<std::chrono::milliseconds::rep>(
                                  kPollMs, std::chrono::ceil<std::chrono::milliseconds>(left).count())));
        }
    }
    std::vector<ScannedPort> scanned;
    for (Asked& asked : ports)
        scanned.push_back(std::move(asked.port));
    // Sorted by COM number, so the order of the output does not depend on the order of the claims.
    std::sort(scanned.begin(), scanned.end(), [](const ScannedPort& a, const ScannedPort& b) { return a.number < b.number; });
    return scanned;
}

std::string ScanText(const std::vector<ScannedPort>& ports, int baud)
{
    std::string text;
    for (const ScannedPort& port : ports) {
        std::string line = "COM" + std::to_string(port.number);
        if (!port.device.empty())
            line += " (" + port.device + ")";
        if (port.ident) {
            const Ident& ident = *port.ident;
            // A model number past the known table is printed as a number instead of being passed
            // to ModelName.
            const std::string model = ident.model < kModelCount ? ModelName(ident.model)
                                                                : "model number " + std::to_string(ident.model);
            line += ": " + model + ", " + StageName(ident.stage) + ", firmware " + Shown(ident.runningVersion) +
                    ", serial number " + Shown(ident.serial);
        } else if (!port.error.empty()) {
            line += " cannot be used: " + port.error;
        } else {
            line += ": no Vandrel answers at " + std::to_string(baud) + " bit/s";
        }
        text += line + "\n";
    }
    return text;
}

} // namespace flash
