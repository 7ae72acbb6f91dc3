#pragma once
// The link between clRFU and a Vandrel: frames on a raw 8N1 serial line, documented in
// flash/PROTOCOL.md.

#include "image_format.h"

#include <cstdint>
#include <optional>
#include <string>

namespace flash {

inline constexpr unsigned char kStartOfFrame = 0x7E;
inline constexpr std::size_t kFrameHeader = 8;    // start, type, sequence, length, header check
inline constexpr std::size_t kFrameOverhead = 12; // the header and the CRC-32 at the end
inline constexpr std::size_t kMaxPayload = 4096;
inline constexpr std::size_t kDataChunk = 4096;   // stream bytes in every data frame but the last
inline constexpr std::uint16_t kWindowFrames = 3; // data frames in flight; the device keeps the two after a gap

enum class FrameType : std::uint8_t {
    // host to device
    Sync = 0x01,
    Begin = 0x02,
    Data = 0x03,
    End = 0x04,
    Verify = 0x05,
    Commit = 0x06,
    Reset = 0x07,
    // device to host
    Ident = 0x81,
    Ack = 0x82,
    Nak = 0x83,
    Done = 0x84,
    Verified = 0x85,
    Committed = 0x86,
    Refused = 0x8F,
};

// What a device is running: its boot ROM, then each loader in turn.
enum class Stage : std::uint8_t { BootRom = 0, ColdLoader = 1, Pilot = 2 };
// "boot ROM", "cold loader", "pilot"; "stage N" for one this utility does not know.
std::string StageName(Stage stage);

struct Frame {
    FrameType type;
    std::uint16_t sequence = 0;
    std::string payload;
};

std::string EncodeFrame(const Frame& frame);

// Finds frames in a byte stream. A false start is given up as soon as its header check
// fails, and a frame whose CRC fails is given up at its first byte, so that what follows
// it is looked at again: noise costs only the frames it touches.
class FrameParser {
public:
    void Feed(const std::string& bytes);
    std::optional<Frame> Next();
    // The line has been quiet for longer than a pause within a frame: a frame that is
    // still incomplete was cut off (a host killed mid-write), so it is given up and what
    // came after its start is looked at again.
    void LineIdle() { m_idle = true; }
    std::size_t Rejected() const { return m_rejected; }

private:
    std::string m_buffer;
    std::size_t m_at = 0; // where the bytes not yet looked at begin
    std::size_t m_rejected = 0;
    bool m_idle = false; // nothing came since the line fell quiet
};

// How the firmware that boots came to boot.
enum class BootState : std::uint8_t {
    Confirmed = 0, // it started and confirmed itself: it is the device's for good
    Reverted = 1,  // the image committed after it did not start; the device went back to it
    OnTrial = 2,   // a new image that has not confirmed itself yet
};

// Payloads.
struct Ident {
    std::uint8_t model;
    Stage stage;
    std::uint32_t flashSize;
    std::string loaderVersion;
    std::string runningVersion; // the bootable firmware's version
    BootState bootState = BootState::Confirmed;
    std::string serial; // empty: none, or a device made before serial numbers
};
// An Ident of a device made before serial numbers, up to its boot state; one with a serial
// number adds its length and its text.
inline constexpr std::size_t kIdentSize = 39;
inline constexpr std::size_t kLongestSerial = 32;
inline constexpr std::size_t kLongestIdent = kIdentSize + 1 + kLongestSerial;
std::string EncodeIdent(const Ident& ident);
bool DecodeIdent(const std::string& payload, Ident& ident);

// How the data frames carry an object.
enum class Encoding : std::uint8_t { AsItIs = 0, Deflate = 1 };

// Begin: the object's image header, its encoding, then its signature block.
struct BeginRequest {
    ImageHeader header;
    Encoding encoding = Encoding::Deflate;
    std::string signature; // as the image file has it: empty, cut short or whole
};
std::string EncodeBegin(const BeginRequest& begin);
// error says what is wrong, as DecodeHeader does.
bool DecodeBegin(const std::string& payload, BeginRequest& begin, std::string& error);

enum class RefusalReason : std::uint8_t {
    WrongModel = 1,
    WrongStage = 2,
    TooLarge = 3,
    BadHeader = 4,
    Incomplete = 5,
    NotVerified = 6,
    BadData = 7,
    NotAuthentic = 8,
};

// A text from the other side, fit to print: what is not printable ASCII shows as '?'.
std::string PrintableText(const std::string& text);

} // namespace flash
