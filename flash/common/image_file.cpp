#include "image_file.h"

#include "crc32.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace flash {

namespace {

constexpr std::size_t kReadPiece = 64 * 1024;

bool HeaderFits(const ImageHeader& header, ImageKind kind, std::string& error)
{
    if (header.kind != kind) {
        error = std::string("is ") + KindText(header.kind) + ", not " + KindText(kind);
        return false;
    }
    if (kind == ImageKind::Firmware && header.model >= kModelCount) {
        error = "names no Vandrel model (model number " + std::to_string(header.model) + ")";
        return false;
    }
    if (header.length > PayloadLimit(header)) {
        error = "says it holds " + std::to_string(header.length) + " bytes, more than the " +
                std::to_string(PayloadLimit(header)) + " bytes " +
                (kind == ImageKind::Firmware ? std::string("of a ") + ModelName(header.model) + "'s flash"
                                             : std::string("a loader may have"));
        return false;
    }
    return true;
}

} // namespace

const char* KindText(ImageKind kind)
{
    switch (kind) {
    case ImageKind::Firmware: return "a firmware image";
    case ImageKind::ColdLoader: return "the cold loader";
    case ImageKind::PilotLoader: return "the pilot loader";
    }
    return "an unknown kind of image";
}

bool LoadImageFile(const std::string& path, ImageKind kind, Image& image, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    std::string header(kImageHeaderSize, '\0');
    file.read(header.data(), static_cast<std::streamsize>(header.size()));
    header.resize(static_cast<std::size_t>(file.gcount()));
    if (!DecodeHeader(header, image.header, error) || !HeaderFits(image.header, kind, error))
        return false;

    file.clear();
    file.seekg(0, std::ios::end);
    const std::streamoff end = file.tellg();
    if (end < static_cast<std::streamoff>(kImageHeaderSize)) {
        error = "cannot be read: its size cannot be told";
        return false;
    }
    const auto size = static_cast<unsigned long long>(end);
    const unsigned long long have = size - kImageHeaderSize, want = image.header.length;
    if (have < want) {
        error = "is truncated: " + std::to_string(have) + " of " + std::to_string(want) + " bytes";
        return false;
    }
    // A signed image's signature block follows its payload; the signature check judges it.
    const unsigned long long room = want + (image.header.format == kSignedFormat ? kSignatureBlockSize : 0);
    if (have > room) {
        error = "has " + std::to_string(have - room) + " bytes past its end";
        return false;
    }
    file.seekg(static_cast<std::streamoff>(kImageHeaderSize));
    image.payload.clear();
    image.payload.reserve(image.header.length);
    std::uint32_t crc = 0;
    std::string piece(kReadPiece, '\0');
    while (image.payload.size() < image.header.length && file) {
        file.read(piece.data(), static_cast<std::streamsize>(std::min(piece.size(), image.header.length - image.payload.size())));
        const auto got = static_cast<std::size_t>(file.gcount());
        crc = Crc32(piece.data(), got, crc);
        image.payload.append(piece, 0, got);
    }
    if (image.payload.size() != image.header.length) {
        error = "cannot be read whole: " + std::to_string(image.payload.size()) + " of " + std::to_string(want) + " bytes";
        return false;
    }
    if (crc != image.header.payloadCrc) {
        error = "is corrupted (checksum mismatch)";
        return false;
    }
    image.signature.assign(static_cast<std::size_t>(have - want), '\0');
    file.read(image.signature.data(), static_cast<std::streamsize>(image.signature.size()));
    if (static_cast<std::size_t>(file.gcount()) != image.signature.size()) {
        error = "cannot be read whole: its signature block is cut short";
        return false;
    }
    return true;
}

} // namespace flash
