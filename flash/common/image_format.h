#pragma once
// The file format of firmware images and loaders ("VDFW"): a 36-byte header, the
// payload, and in format 2 the maker's signature block (signature_block.h).
//
//   offset  size  field
//   0       4     magic "VDFW"
//   4       1     format version: 2 signed; 1, the format before signatures, still reads
//                 but is never taken (it cannot be authentic)
//   5       1     kind: 0 firmware, 1 cold loader (coldload.bin), 2 pilot loader (pilot.bin)
//   6       1     model: catalogue index 0..7 (0xFF for loaders, which serve every model)
//   7       1     reserved, 0
//   8       16    version text, ASCII, NUL-padded
//   24      4     payload length, bytes
//   28      4     CRC-32 of the payload
//   32      4     CRC-32 of bytes 0..31
//
// All numbers are little-endian.

#include "models.h"

#include <cstdint>
#include <string>

namespace flash {

enum class ImageKind : std::uint8_t { Firmware = 0, ColdLoader = 1, PilotLoader = 2 };

inline constexpr std::size_t kImageHeaderSize = 36;
inline constexpr std::uint8_t kSignedFormat = 2;
inline constexpr std::size_t kSignatureBlockSize = 80; // after the payload, in format 2

struct ImageHeader {
    ImageKind kind = ImageKind::Firmware;
    std::uint8_t model = kAnyModel;
    std::string version;
    std::uint32_t length = 0;
    std::uint32_t payloadCrc = 0;
    std::uint8_t format = kSignedFormat;
};

struct Image {
    ImageHeader header;
    std::string payload;
    std::string signature; // the signature block as the file has it; empty when none
};

std::string EncodeHeader(const ImageHeader& header);
// An image of format 2 without its signature block: SignImage (signature_block.h) adds it.
std::string EncodeImage(ImageKind kind, std::uint8_t model, const std::string& version, const std::string& payload);

// A version text that the header holds as it is: 1 to 16 printable ASCII characters.
bool IsVersionText(const std::string& text);

// Decoding says what is wrong ("is truncated: ..."), or leaves error empty. A header
// decodes from the first kImageHeaderSize bytes of what it is given.
bool DecodeHeader(const std::string& bytes, ImageHeader& header, std::string& error);
// In format 2 what follows the payload, up to a block's size, is its signature block,
// whole or not: whether it is authentic is the signature check's to say.
bool DecodeImage(const std::string& bytes, Image& image, std::string& error);

// The largest payload the device can take of such an object: a firmware image fills at
// most its model's flash, a loader the device's memory. 0 for firmware of no model.
std::uint32_t PayloadLimit(const ImageHeader& header);

} // namespace flash
