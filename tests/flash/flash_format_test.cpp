/*
 * Unit tests for the flash library's in-process parts: CRC-32, the Deflater and Inflater pair,
 * image encoding and decoding, loading image files from disk, frame encoding and parsing,
 * printable device text, and command-line parsing. FirmwareLike makes repeatable, compressible
 * bytes that Pack compresses in slices. The packing and frame tests feed input back in pieces of
 * different sizes to show that results do not depend on how the bytes arrive. Image-file and
 * option cases are table-driven, and each error is compared as a whole string, so any change in
 * wording shows up here.
 */
#include "bytes.h"
#include "crc32.h"
#include "image_file.h"
#include "image_format.h"
#include "options.h"
#include "packing.h"
#include "protocol.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <random>
#include <sys/stat.h>
#include <utility>

namespace {

using namespace flash;

// 0xCBF43926 is the standard check value of CRC-32 over the nine ASCII digits. The second line
// passes the CRC of the first five digits in as the starting value for the last four, so a CRC
// continued across pieces must equal the CRC taken in one go.
TEST(Crc32, MatchesTheStandardCheckValueAndContinues)
{
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926U);
    EXPECT_EQ(Crc32("6789", 4, Crc32("12345", 5)), 0xCBF43926U);
}

// Builds bytes that compress the way firmware does. The fixed seed 7 gives the same data on every
// run, so size bounds such as the two-thirds limit below stay stable.
std::string FirmwareLike(std::size_t size)
{
    std::mt19937 random(7);
    std::string data;
    while (data.size() < size) {
        // About one byte in four is random and the rest are 0x10. The ternary draws a second
        // number for the random byte's value, and about one step in fifty also appends a run of 0
        // to 299 0xFF bytes.
        data += static_cast<char>(random() % 4 == 0 ? random() : 0x10);
        if (random() % 50 == 0)
            data += std::string(random() % 300, '\xFF');
    }
    // A final 0xFF run can overshoot the wanted size, so the string is cut back to exactly size
    // bytes.
    data.resize(size);
    return data;
}

// Compresses data through one Deflater in 3000-byte slices and marks a slice as last when it
// reaches the end. For 40000 bytes the slices start at 0, 3000, up to 39000, and only the one at
// 39000 is last. Empty data feeds no slice and gives an empty result.
std::string Pack(const std::string& data)
{
    Deflater deflater;
    std::string packed;
    for (std::size_t at = 0; at < data.size(); at += 3000)
        deflater.Pack(std::string_view(data).substr(at, 3000), at + 3000 >= data.size(), packed);
    return packed;
}

TEST(Packing, UnpacksWhatItPacksFedInAnyPieces)
{
    const std::string data = FirmwareLike(40000);
    const std::string packed = Pack(data);
    // 40000 * 2 / 3 is 26666, so the packer must save more than a third on this data.
    EXPECT_LT(packed.size(), data.size() * 2 / 3);
    // Pieces of 1 and 7 bytes split the packed stream at nearly every boundary. kDataChunk is the
    // payload size one data frame carries in the frame test below, and packed.size() hands the
    // whole stream over in one call. Every piece size must give back the same bytes.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, kDataChunk, packed.size()}) {
        Inflater inflater;
        std::string unpacked;
        Inflater::State state = Inflater::State::Open;
        // The room passed on each call is what the object still lacks. This lets the inflater tell
        // a stream that would run past the object from one that fits.
        for (std::size_t at = 0; at < packed.size(); at += piece)
            state = inflater.Unpack(std::string_view(packed).substr(at, piece), data.size() - unpacked.size(),
                                    [&](std::string_view bytes) { unpacked += bytes; });
        // Ended shows the stream finished, not merely that it was cut at a piece boundary.
        EXPECT_EQ(state, Inflater::State::Ended) << piece;
        EXPECT_EQ(unpacked, data) << piece;
    }
}

TEST(Packing, AStreamThatIsNotOneOrRunsPastTheObjectIsDamaged)
{
    const std::string packed = Pack(FirmwareLike(10000));
    // Unpacks the bytes in one call with the given room and counts what the inflater hands out.
    // That count may never exceed room, even for a stream that ends up Damaged.
    const auto state = [](const std::string& bytes, std::size_t room) {
        Inflater inflater;
        std::size_t given = 0;
        const Inflater::State result = inflater.Unpack(bytes, room, [&](std::string_view piece) { given += piece.size(); });
        EXPECT_LE(given, room);
        return result;
    };
    EXPECT_EQ(state(packed, 10000), Inflater::State::Ended);
    // 9999 is one byte less than the 10000 bytes the stream unpacks to, so the stream runs past
    // the object.
    EXPECT_EQ(state(packed, 9999), Inflater::State::Damaged);  // more than the object holds
    EXPECT_EQ(state(packed + "x", 10000), Inflater::State::Damaged); // bytes after its end
    // A hundred 0xFF bytes are not a stream at all.
    EXPECT_EQ(state(std::string(100, '\xFF'), 10000), Inflater::State::Damaged);
    // Half a stream is unfinished, not damaged: Open means more input is wanted.
    EXPECT_EQ(state(packed.substr(0, packed.size() / 2), 10000), Inflater::State::Open);
}

TEST(ImageFormat, RoundTripsAndSaysWhatIsWrong)
{
    // Encodes a firmware image for model 3, version 1.06, with 5000 payload bytes, and decodes it
    // back.
    const std::string bytes = EncodeImage(ImageKind::Firmware, 3, "1.06", std::string(5000, 'x'));
    Image image;
    std::string error;
    ASSERT_TRUE(DecodeImage(bytes, image, error)) << error;
    EXPECT_EQ(image.header.model, 3);
    EXPECT_EQ(image.header.version, "1.06");
    EXPECT_EQ(image.payload.size(), 5000U);

    const auto why = [](const std::string& damaged) {
        Image ignored;
        std::string reason;
        EXPECT_FALSE(DecodeImage(damaged, ignored, reason));
        return reason;
    };
    // The first 36 bytes of the encoding come before the payload. Cutting at 3000 therefore leaves
    // 2964 of the 5000 payload bytes, and the Truncated file case below gives 1000 − 36 = 964 the
    // same way.
    EXPECT_EQ(why(bytes.substr(0, 3000)), "is truncated: 2964 of 5000 bytes");
    std::string flipped = bytes;
    // Byte 2000 lies in the payload, so the payload checksum fails while the header still checks
    // out.
    flipped[2000] ^= 1;
    EXPECT_EQ(why(flipped), "is corrupted (checksum mismatch)");
    std::string header = bytes;
    // Byte 8 lies inside the header, which carries its own checksum and is checked before the
    // payload.
    header[8] = 'X';
    EXPECT_EQ(why(header), "has a corrupted header (checksum mismatch)");
    // Two bytes in front move the header away from the start. The input is then refused as not an
    // image at all, rather than as a damaged one.
    EXPECT_EQ(why("MZ" + bytes), "is not a Vandrel image (no VDFW header)");
    // A signed image's signature block follows the payload: a byte past its room is too much.
    EXPECT_EQ(why(bytes + std::string(kSignatureBlockSize + 1, '!')), "has 1 bytes past its end");
}

// One row of the image-file table: the file's bytes, the kind it is loaded as, an optional size on
// disk, and the exact error wanted, which is empty for success.
struct ImageFileCase {
    const char* name;
    std::string bytes;
    ImageKind kind;
    std::uintmax_t sizeOnDisk; // 0: as the bytes are; else the file is grown to this (sparse)
    const char* error;
};

// Lets gtest name a row in its output by its name instead of dumping its bytes.
void PrintTo(const ImageFileCase& c, std::ostream* out) { *out << c.name; }

class ImageFile : public ::testing::TestWithParam<ImageFileCase> {};

TEST_P(ImageFile, IsCheckedHeaderFirstWithinTheLimitOfItsKind)
{
    TempDir dir;
    // When sizeOnDisk is set, resize_file grows the written file to that size with zero bytes that
    // are never written out.
    const std::string path = dir.Write("image.bin", GetParam().bytes);
    if (GetParam().sizeOnDisk)
        std::filesystem::resize_file(path, GetParam().sizeOnDisk);
    Image image;
    std::string error;
    // Success is expected exactly when the row's error is empty. The error text is then compared
    // whole, so a good row also demands that no error was set.
    EXPECT_EQ(LoadImageFile(path, GetParam().kind, image, error), *GetParam().error == '\0');
    EXPECT_EQ(error, GetParam().error);
}

// Returns the image with its header re-encoded to claim length bytes, and everything after the
// header left as it was. The decode's error is not checked because the image given is a good one.
std::string WithLength(std::string image, std::uint32_t length)
{
    ImageHeader header;
    std::string error;
    DecodeHeader(image, header, error);
    header.length = length;
    return EncodeHeader(header) + image.substr(kImageHeaderSize);
}

// A good firmware image with 3000 payload bytes for model 3, shared by several rows.
const std::string kGood = EncodeImage(ImageKind::Firmware, 3, "1.06", FirmwareLike(3000));

// Rows cover the wrong kind, a firmware naming kAnyModel, size limits judged from the header alone
// (300000 > 262144 for this model's flash, 70000 > 65536 for a loader), trailing bytes, truncation
// and damage. In AGibibyteOfTail the file is 2^30 = 1073741824 bytes and 1073738708 of them lie
// past the end, so the image itself takes the other 3116.
INSTANTIATE_TEST_SUITE_P(
    Files, ImageFile,
    ::testing::Values(
        ImageFileCase{"Good", kGood, ImageKind::Firmware, 0, ""},
        ImageFileCase{"ALoaderGivenAsFirmware", EncodeImage(ImageKind::PilotLoader, kAnyModel, "p", "x"),
                      ImageKind::Firmware, 0, "is the pilot loader, not a firmware image"},
        ImageFileCase{"FirmwareOfNoModel", EncodeImage(ImageKind::Firmware, kAnyModel, "1", "x"), ImageKind::Firmware, 0,
                      "names no Vandrel model (model number 255)"},
        // Refused from its header alone: nothing of a payload too large for the flash is read.
        ImageFileCase{"LargerThanTheFlash", WithLength(kGood, 300000).substr(0, kImageHeaderSize), ImageKind::Firmware, 0,
                      "says it holds 300000 bytes, more than the 262144 bytes of a Vandrel4 Network's flash"},
        ImageFileCase{"ALoaderLargerThanItsMemory",
                      EncodeImage(ImageKind::ColdLoader, kAnyModel, "c", std::string(70000, 'c')), ImageKind::ColdLoader,
                      0, "says it holds 70000 bytes, more than the 65536 bytes a loader may have"},
        ImageFileCase{"AGibibyteOfTail", kGood, ImageKind::Firmware, 1U << 30,
                      "has 1073738708 bytes past its end"},
        ImageFileCase{"Truncated", kGood.substr(0, 1000), ImageKind::Firmware, 0, "is truncated: 964 of 3000 bytes"},
        ImageFileCase{"DamagedPayload", kGood.substr(0, 500) + "?" + kGood.substr(501), ImageKind::Firmware, 0,
                      "is corrupted (checksum mismatch)"},
        ImageFileCase{"Short", "VDFW", ImageKind::Firmware, 0, "is too short to be an image"}),
    [](const auto& row) { return std::string(row.param.name); });

// The error carries the system's text for the failed open, here for a missing file.
TEST(ImageFile, AMissingFileSaysWhy)
{
    Image image;
    std::string error;
    EXPECT_FALSE(LoadImageFile("/nonexistent/VD4-NW.bin", ImageKind::Firmware, image, error));
    EXPECT_EQ(error, "cannot be read: No such file or directory");
}

// A FIFO without a writer would keep a reader waiting for ever: it is refused at once.
TEST(ImageFile, AnythingButARegularFileIsRefusedAtOnceSayingWhatItIs)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    // The FIFO only has to exist: nothing ever opens it for writing.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const std::pair<std::string, const char*> cases[] = {
        {dir / "folder", "is a folder, not an image file"},
        {dir / "fifo", "is a FIFO (named pipe), not an image file"},
        {"/dev/null", "is a device, not an image file"},
    };
    // Each path is refused before its contents matter, whatever kind it is loaded as. The wording
    // names what the path is: folder, FIFO or device.
    for (const auto& [path, said] : cases) {
        Image image;
        std::string error;
        EXPECT_FALSE(LoadImageFile(path, ImageKind::ColdLoader, image, error)) << path;
        EXPECT_EQ(error, said);
    }
}

TEST(Frames, AreFoundInNoiseAndDamagedOnesAreSkipped)
{
    // Three frames in a row, with the middle one spoiled by a flipped bit. The parser must drop
    // that frame and still find the third.
    const std::string first = EncodeFrame({FrameType::Data, 7, "payload"});
    std::string damaged = EncodeFrame({FrameType::Ack, 8, {}});
    // The Ack frame has no payload, so byte 9 is part of its twelve bytes of framing.
    damaged[9] ^= 0x40;
    const std::string last = EncodeFrame({FrameType::Ack, 9, {}});
    FrameParser parser;
    const std::string stream = "\x7E\x7Enoise" + first + damaged + last;
    // The first 11 bytes are two 0x7E bytes, five bytes of noise and the first four bytes of the
    // first frame, so no frame is whole yet.
    parser.Feed(stream.substr(0, 11));
    EXPECT_FALSE(parser.Next()); // not whole yet
    parser.Feed(stream.substr(11));
    const auto a = parser.Next();
    const auto b = parser.Next();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->sequence, 7);
    EXPECT_EQ(a->payload, "payload");
    EXPECT_EQ(b->sequence, 9);
    // After the third frame the stream is used up, and Rejected counts at least the damaged frame.
    EXPECT_FALSE(parser.Next());
    EXPECT_GE(parser.Rejected(), 1U);
}

TEST(Frames, AFalseStartIsGivenUpWithinItsHeader)
{
    // A false 0x7E whose "length" says 4000: a frame right behind it is still found at once.
    std::string falseStart = "\x7E\x03";
    // Builds a false header by hand: 0x7E, the byte 3, then 16-bit fields holding 1, 4000 and
    // 0x1234.
    PutU16(falseStart, 1);
    PutU16(falseStart, 4000);
    PutU16(falseStart, 0x1234);
    const std::string end = EncodeFrame({FrameType::End, 0x8005, {}});
    // Each prefix is a false start placed in front of a real End frame. If the parser waited for
    // the 4000 bytes the first prefix claims, it would swallow the End frame. It must instead give
    // the prefix up from its header and look again from the next byte.
    for (const std::string& before : {falseStart, std::string("\x7E"), std::string("\x7E\x7E")}) {
        FrameParser parser;
        parser.Feed(before + end);
        const auto frame = parser.Next();
        ASSERT_TRUE(frame) << before.size();
        EXPECT_EQ(frame->type, FrameType::End);
        // A sequence with its top bit set must come back unchanged.
        EXPECT_EQ(frame->sequence, 0x8005);
    }
}

TEST(Frames, ABroadFrameCarriesAWholeChunkWithTwelveBytesOfFraming)
{
    const std::string chunk = FirmwareLike(kDataChunk);
    const std::string frame = EncodeFrame({FrameType::Data, 1, chunk});
    // A frame carrying kDataChunk payload bytes is exactly kFrameOverhead longer, twelve bytes by
    // the test's name, so even random payload bytes add no escaping or padding.
    EXPECT_EQ(frame.size(), kDataChunk + kFrameOverhead);
    FrameParser parser;
    parser.Feed(frame);
    const auto parsed = parser.Next();
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->payload, chunk);
}

TEST(DeviceTexts, ArePrintedAsPrintableCharactersOnly)
{
    // Every byte outside printable ASCII becomes '?'. ESC, CR, LF and the two bytes of the UTF-8 é
    // give the question marks, while [2J and ~ are kept as they are.
    EXPECT_EQ(PrintableText("1.06\x1B[2J\r\n\xC3\xA9~"), "1.06?[2J????~");
    Ident ident;
    // 37 zero bytes do not decode as an ident.
    EXPECT_FALSE(DecodeIdent(std::string(37, '\0'), ident));
}

// One command line for ParseOptions and the error it must produce. The test adds argv[0] itself.
struct OptionsCase {
    std::vector<const char*> words;
    const char* error; // empty when the line is good
};

// Prints a row's words so that a failing case shows the command line it came from.
void PrintTo(const OptionsCase& c, std::ostream* out)
{
    for (const char* word : c.words)
        *out << word << " ";
}

class Options : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(Options, AreReadInAnyOrderWithClearErrors)
{
    // argv[0] is the program name, as on a real command line, and the row's words follow it.
    std::vector<const char*> argv{"clRFU"};
    argv.insert(argv.end(), GetParam().words.begin(), GetParam().words.end());
    std::string error;
    const auto options = ParseOptions(static_cast<int>(argv.size()), argv.data(), error);
    EXPECT_EQ(error, GetParam().error);
    // A scan row gets 57600 only when -s is given: the four-word row sets it, and the bare --scan
    // keeps 115200. The other good rows, apart from --help, are the two full lines, which give the
    // same image, port 3 at 57600 and cold loader in different orders.
    if (options && options->scan) {
        EXPECT_EQ(options->baud, GetParam().words.size() > 2 ? 57600 : 115200);
    } else if (options && !options->help) {
        EXPECT_EQ(options->image, "VD4-NW.bin");
        EXPECT_EQ(options->port, 3);
        EXPECT_EQ(options->baud, 57600);
        EXPECT_EQ(options->coldLoader, "coldload.bin");
    }
}

// The first two rows are the same command line in two orders. Each error row breaks one rule, and
// the error must name it.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, Options,
    ::testing::Values(
        OptionsCase{{"VD4-NW.bin", "-v", "-s", "3:57600", "-cl", "coldload.bin", "-pb", "pilot.bin"}, ""},
        OptionsCase{{"-pb", "pilot.bin", "-s", "3:57600", "VD4-NW.bin", "-cl", "coldload.bin"}, ""},
        OptionsCase{{"--help"}, ""},
        OptionsCase{{"VD4-NW.bin", "-s", "3-57600", "-cl", "c", "-pb", "p"}, "-s wants PORT:BAUD, such as 3:57600, not 3-57600"},
        OptionsCase{{"VD4-NW.bin", "-s", "3:12345", "-cl", "c", "-pb", "p"}, "12345 bit/s is not a rate this utility can set"},
        OptionsCase{{"VD4-NW.bin", "-cl", "c", "-pb", "p"}, "no port given (-s PORT:BAUD)"},
        OptionsCase{{"VD4-NW.bin", "-s", "3:57600", "-pb", "p"}, "no cold loader given (-cl FILE)"},
        OptionsCase{{"VD4-NW.bin", "-s"}, "-s needs PORT:BAUD"},
        OptionsCase{{"-x"}, "unknown option -x"},
        OptionsCase{{"a.bin", "b.bin"}, "only one image can be written at a time (a.bin, b.bin)"},
        OptionsCase{{}, "no image named"},
        OptionsCase{{"--scan"}, ""},
        OptionsCase{{"-s", "57600", "--scan", "--json"}, ""},
        OptionsCase{{"VD4-NW.bin", "-s", "57600", "-cl", "c", "-pb", "p"},
                    "-s wants PORT:BAUD, such as 3:57600, not a rate alone (that is for --scan)"},
        OptionsCase{{"--scan", "-s", "3:57600"}, "--scan takes only -s BAUD and --json: clRFU --scan [-s BAUD] [--json]"},
        OptionsCase{{"--scan", "VD4-NW.bin"}, "--scan takes only -s BAUD and --json: clRFU --scan [-s BAUD] [--json]"}));

} // namespace
