#pragma once
// The simulated Vandrel's side of the link: frames in, frames out. What it runs after a
// reset is the bootable image of its flash. Its boot ROM trusts the maker's keys: it takes
// only a cold loader they signed, the cold loader only such a pilot, the pilot only such
// firmware. A new firmware boots on trial and confirms itself at once, or, when it fails,
// hangs until the watchdog restarts the device, which then goes back to the image before.

#include "clock.h"
#include "flash_store.h"
#include "packing.h"
#include "protocol.h"
#include "signature_block.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace flash {

// How long a hung firmware runs before the watchdog restarts the device.
inline constexpr std::chrono::seconds kWatchdog{3};

class Device {
public:
    // clock tells the watchdog's time; with newFirmwareFails every new firmware hangs at
    // start instead of confirming itself, the first one it boots as well.
    Device(FlashStore& flash, std::uint8_t model, TrustedKeys rom, const Clock& clock, bool newFirmwareFails = false);
    // From the next start on.
    void NewFirmwareFails(bool fails) { m_newFirmwareFails = fails; }
    // What its Ident gives as its serial number (none until set).
    void SetSerial(std::string serial) { m_serial = std::move(serial); }

    // Takes bytes from the line; gives the bytes the device sends back.
    std::string Receive(const std::string& bytes);
    // The line has been quiet for a while: a frame cut off is given up, and what came
    // after its start is taken as frames. A hung firmware's watchdog is looked at too.
    std::string LineIdle();
    // Power is cut and comes back: what was in memory is gone, the flash stays.
    void PowerCycle();
    // What the device has said on its own display since the last call.
    std::vector<std::string> TakeMessages();

    Stage CurrentStage() const { return m_stage; }

private:
    std::string Handle(const Frame& frame);
    std::string Reply(FrameType type, std::uint16_t sequence, const std::string& payload = {});
    std::string Refuse(std::uint16_t sequence, RefusalReason reason, const std::string& text);
    std::string Begin(const Frame& frame);
    std::string Data(const Frame& frame);
    bool Take(const std::string& chunk);
    bool Store(std::string_view bytes);
    std::string End(const Frame& frame);
    std::string Verify(const Frame& frame);
    std::string Commit(const Frame& frame);
    void Boot();
    // A hung firmware answers nothing; true while it does.
    bool Hung();
    void Abandon(const char* why);

    FlashStore& m_flash;
    std::uint8_t m_model;
    TrustedKeys m_rom;
    const Clock& m_clock;
    bool m_newFirmwareFails = false;
    std::optional<Clock::Time> m_watchdogAt; // a hung firmware is restarted then
    FrameParser m_parser;
    Stage m_stage = Stage::BootRom;
    std::string m_loaderVersion; // of the stage it runs: its boot ROM or the last loader
    std::string m_serial;

    // The object being received: unpacked as it comes, into the flash's staging slot for
    // firmware; only its length and CRC are kept.
    bool m_receiving = false;
    BeginRequest m_object;
    std::optional<Inflater> m_inflater;
    std::uint32_t m_written = 0;
    std::uint32_t m_crc = 0;
    std::optional<SignedDigest> m_digest;
    bool m_lastChunkSeen = false; // a chunk shorter than kDataChunk ends the stream
    std::uint16_t m_expected = 0;
    int m_nakedFor = -1;
    std::map<std::uint16_t, std::string> m_ahead; // frames after a gap, kWindowFrames - 1 at most

    std::optional<std::uint32_t> m_doneCrc; // the object just confirmed, for an End asked again
    std::uint16_t m_doneSequence = 0;       // by that End's number
    bool m_staged = false;                  // a whole firmware image is in the staging slot
    bool m_committed = false;               // and it was made bootable, for a Commit asked again
    std::vector<std::string> m_messages;
};

} // namespace flash
