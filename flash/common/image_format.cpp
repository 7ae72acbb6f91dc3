/*
 * Encodes and decodes the image header: the magic, format, kind, model, a zero byte, a 16-byte
 * version, the payload length, the payload's CRC, and finally a CRC of the preceding 32 bytes.
 * DecodeHeader checks the magic and the header CRC before it trusts any field. DecodeImage applies
 * the same length and checksum checks as LoadImageFile to an image already held in memory.
 */
#include "image_format.h"

#include "bytes.h"
#include "crc32.h"

namespace flash {

namespace {

const char kMagic[] = "VDFW";
constexpr std::uint8_t kUnsignedFormat = 1;

} // namespace

// For firmware the limit is the flash size of its model; every loader shares one fixed limit.
std::uint32_t PayloadLimit(const ImageHeader& header)
{
    return header.kind == ImageKind::Firmware ? FlashSizeOf(header.model) : kLoaderLimit;
}

std::string EncodeHeader(const ImageHeader& header)
{
    // Offsets: magic 0, format 4, kind 5, model 6, zero 7, version 8, length 24, payload CRC 28,
    // header CRC 32.
    std::string bytes(kMagic, 4);
    bytes += static_cast<char>(header.format);
    bytes += static_cast<char>(header.kind);
    bytes += static_cast<char>(header.model);
    bytes += '\0';
    // Versions are cut to 16 bytes and padded with NULs; DecodeHeader stops at the first NUL.
    std::string version = header.version.substr(0, 16);
    version.resize(16, '\0');
    bytes += version;
    PutU32(bytes, header.length);
    PutU32(bytes, header.payloadCrc);
    // The header CRC covers the 32 bytes already built, which DecodeHeader recomputes.
    PutU32(bytes, Crc32(bytes.data(), bytes.size()));
    return bytes;
}

bool IsVersionText(const std::string& text)
{
    // Only 1 to 16 printable ASCII characters count as a version.
    if (text.empty() || text.size() > 16)
        return false;
    for (const char c : text)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

std::string EncodeImage(ImageKind kind, std::uint8_t model, const std::string& version, const std::string& payload)
{
    const ImageHeader header{kind, model, version, static_cast<std::uint32_t>(payload.size()),
                             Crc32(payload.data(), payload.size())};
    return EncodeHeader(header) + payload;
}

bool DecodeHeader(const std::string& bytes, ImageHeader& header, std::string& error)
{
    if (bytes.size() < kImageHeaderSize) {
        error = "is too short to be an image";
        return false;
    }
    if (bytes.compare(0, 4, kMagic) != 0) {
        error = "is not a Vandrel image (no VDFW header)";
        return false;
    }
    // The CRC is checked before any field is used, so a damaged length or kind is never acted on.
    if (GetU32(bytes, 32) != Crc32(bytes.data(), 32)) {
        error = "has a corrupted header (checksum mismatch)";
        return false;
    }
    const auto format = static_cast<unsigned char>(bytes[4]);
    // Kind bytes above 2 are refused, so the cast below only ever receives 0, 1 or 2.
    if ((format != kUnsignedFormat && format != kSignedFormat) || static_cast<unsigned char>(bytes[5]) > 2) {
        error = "is in an image format this utility does not know";
        return false;
    }
    header.kind = static_cast<ImageKind>(bytes[5]);
    header.model = static_cast<std::uint8_t>(bytes[6]);
    header.version = bytes.substr(8, 16);
    // "1.4.2" followed by eleven NULs decodes as "1.4.2"; a version with no NUL keeps all 16
    // bytes.
    header.version.resize(header.version.find('\0') == std::string::npos ? 16 : header.version.find('\0'));
    header.length = GetU32(bytes, 24);
    header.payloadCrc = GetU32(bytes, 28);
    header.format = format;
    return true;
}

bool DecodeImage(const std::string& bytes, Image& image, std::string& error)
{
    if (!DecodeHeader(bytes, image.header, error))
        return false;
    // Cannot underflow: DecodeHeader has already ensured that bytes holds at least a whole header.
    const std::size_t have = bytes.size() - kImageHeaderSize;
    if (have < image.header.length) {
        error = "is truncated: " + std::to_string(have) + " of " + std::to_string(image.header.length) + " bytes";
        return false;
    }
    const std::size_t room = image.header.length + (image.header.format == kSignedFormat ? kSignatureBlockSize : 0);
    if (have > room) {
        error = "has " + std::to_string(have - room) + " bytes past its end";
        return false;
    }
    image.payload = bytes.substr(kImageHeaderSize, image.header.length);
    // The signature is everything after the payload, which is empty for an unsigned image of exact
    // length.
    image.signature = bytes.substr(kImageHeaderSize + image.header.length);
    if (Crc32(image.payload.data(), image.payload.size()) != image.header.payloadCrc) {
        error = "is corrupted (checksum mismatch)";
        return false;
    }
    return true;
}

} // namespace flash
