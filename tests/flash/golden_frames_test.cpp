// The link's wire bytes as PROTOCOL.md lays them down, written out byte by byte from the
// document (the CRC-32s worked out apart from this code base): the host's encoder and
// the parser both answer to them, so a change made to host and device alike still fails
// here, as a device in the field would.

#include "protocol.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>

namespace {

using namespace flash;

// Builds a string from byte values, so zero bytes inside a table stay part of it.
std::string Bytes(std::initializer_list<unsigned char> bytes) { return std::string(bytes.begin(), bytes.end()); }

struct GoldenFrame {
    const char* name;
    Frame frame;
    std::string wire;
};

// Names a row by its name instead of dumping its bytes.
void PrintTo(const GoldenFrame& golden, std::ostream* out) { *out << golden.name; }

// Ident of a Vandrel4 Network (model 3) in its pilot (stage 2): 256 KiB of flash, pilot
// 1.02, firmware 1.00 on trial (boot state 2), as a device made before serial numbers
// gives it; one made since adds the serial number VD4-000123 after its length.
const std::string kOlderIdentPayload = Bytes({0x03, 0x02, 0x00, 0x00, 0x04, 0x00, 0x31, 0x2E, 0x30, 0x32, 0x00, 0x00,
                                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x31, 0x2E,
                                              0x30, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                              0x00, 0x00, 0x02});
// The newer identification is the older one with a serial number appended, so one decoder must
// accept both sizes.
const std::string kIdentPayload =
    kOlderIdentPayload + Bytes({0x0A, 0x56, 0x44, 0x34, 0x2D, 0x30, 0x30, 0x30, 0x31, 0x32, 0x33});

const GoldenFrame kFrames[] = {
    {"SyncWithoutPayload", {FrameType::Sync, 0x8000, ""},
     Bytes({0x7E, 0x01, 0x00, 0x80, 0x00, 0x00, 0x2D, 0xC5, 0x88, 0x08, 0xD9, 0x41})},
    {"Reset", {FrameType::Reset, 0x8007, ""}, Bytes({0x7E, 0x07, 0x07, 0x80, 0x00, 0x00, 0x34, 0x08, 0x1F, 0x1A, 0xD9, 0x41})},
    {"DataWithPayload", {FrameType::Data, 0, "ABC"},
     Bytes({0x7E, 0x03, 0x00, 0x00, 0x03, 0x00, 0x0E, 0xDE, 0x41, 0x42, 0x43, 0x79, 0x63, 0x2C, 0x1C})},
    {"AckNamingTheNextFrame", {FrameType::Ack, 5, ""},
     Bytes({0x7E, 0x82, 0x05, 0x00, 0x00, 0x00, 0xDD, 0xE4, 0x25, 0x28, 0xD9, 0x41})},
    {"NakNamingTheMissingFrame", {FrameType::Nak, 2, ""},
     Bytes({0x7E, 0x83, 0x02, 0x00, 0x00, 0x00, 0xD4, 0xF5, 0x92, 0x88, 0xD9, 0x41})},
    {"RefusedWithReasonAndText", {FrameType::Refused, 0x8003, "\x01wrong model"},
     Bytes({0x7E, 0x8F, 0x03, 0x80, 0x0C, 0x00, 0x3C, 0x2B, 0x01, 0x77, 0x72, 0x6F, 0x6E, 0x67, 0x20, 0x6D, 0x6F, 0x64,
            0x65, 0x6C, 0xA3, 0x33, 0x8B, 0x81})},
    {"IdentOfAnOlderDevice", {FrameType::Ident, 0x8000, kOlderIdentPayload},
     Bytes({0x7E, 0x81, 0x00, 0x80, 0x27, 0x00, 0xDA, 0xC7}) + kOlderIdentPayload + Bytes({0x5F, 0x36, 0x05, 0xCD})},
    {"IdentWithSerialNumber", {FrameType::Ident, 0x8000, kIdentPayload},
     Bytes({0x7E, 0x81, 0x00, 0x80, 0x32, 0x00, 0xCE, 0x21}) + kIdentPayload + Bytes({0x4C, 0xEC, 0x8B, 0x5F})},
};

class GoldenFrames : public ::testing::TestWithParam<GoldenFrame> {};

// Each row is checked both ways: encoding the frame must give exactly the wire bytes, and a fresh
// parser fed those bytes must give back the same type, sequence and payload without rejecting
// anything.
TEST_P(GoldenFrames, AreWhatTheEncoderWritesAndWhatTheParserReads)
{
    const GoldenFrame& golden = GetParam();
    EXPECT_EQ(EncodeFrame(golden.frame), golden.wire);

    FrameParser parser;
    parser.Feed(golden.wire);
    const std::optional<Frame> read = parser.Next();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->type, golden.frame.type);
    EXPECT_EQ(read->sequence, golden.frame.sequence);
    EXPECT_EQ(read->payload, golden.frame.payload);
    EXPECT_EQ(parser.Rejected(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Wire, GoldenFrames, ::testing::ValuesIn(kFrames),
                         [](const auto& row) { return std::string(row.param.name); });

// Flipping the lowest bit of the final byte must leave no frame, even once LineIdle has been
// called on the parser.
TEST(GoldenFrames, AFrameWhoseLastByteIsWrongIsNoFrame)
{
    std::string damaged = kFrames[0].wire;
    damaged.back() ^= 0x01;
    FrameParser parser;
    parser.Feed(damaged);
    parser.LineIdle();
    EXPECT_FALSE(parser.Next());
}

TEST(GoldenIdent, FieldsSitWhereTheDocumentPutsThem)
{
    // Encoding these fields must give the newer payload byte for byte, and both payloads must
    // decode to the same fields apart from the serial number.
    const Ident ident {3, Stage::Pilot, 256 * 1024, "1.02", "1.00", BootState::OnTrial, "VD4-000123"};
    EXPECT_EQ(EncodeIdent(ident), kIdentPayload);
    for (const std::string& payload : {kIdentPayload, kOlderIdentPayload}) {
        Ident read {};
        ASSERT_TRUE(DecodeIdent(payload, read));
        EXPECT_EQ(read.model, 3);
        EXPECT_EQ(read.stage, Stage::Pilot);
        EXPECT_EQ(read.flashSize, 256u * 1024u);
        EXPECT_EQ(read.loaderVersion, "1.02");
        EXPECT_EQ(read.runningVersion, "1.00");
        EXPECT_EQ(read.bootState, BootState::OnTrial);
        // The older payload is the 39-byte one and carries no serial number.
        EXPECT_EQ(read.serial, payload.size() == 39 ? "" : "VD4-000123");
    }
}

// The byte after the older fields is taken as the serial number's length: zero gives an empty
// serial that encodes back to the same bytes, and 32 characters are accepted while 33 are not.
TEST(GoldenIdent, ASerialNumberWhoseLengthDoesNotFitIsNoIdent)
{
    Ident read {};
    const std::string emptySerial = kOlderIdentPayload + Bytes({0x00});
    ASSERT_TRUE(DecodeIdent(emptySerial, read));
    EXPECT_EQ(read.serial, "");
    EXPECT_EQ(EncodeIdent({3, Stage::Pilot, 256 * 1024, "1.02", "1.00", BootState::OnTrial, ""}), emptySerial);

    std::string tooLong = kOlderIdentPayload + Bytes({33}) + std::string(33, 'A');
    const std::string longest = kOlderIdentPayload + Bytes({32}) + std::string(32, 'A');
    ASSERT_TRUE(DecodeIdent(longest, read));
    EXPECT_EQ(read.serial, std::string(32, 'A'));
    // Each of these must fail: a serial one byte short of its length, one byte past it, a length
    // with no characters after it, and a length of 33.
    for (const std::string& payload : {kIdentPayload.substr(0, kIdentPayload.size() - 1), kIdentPayload + "4",
                                       kOlderIdentPayload + Bytes({0x0A}), tooLong})
        EXPECT_FALSE(DecodeIdent(payload, read)) << payload.size();
}

} // namespace
