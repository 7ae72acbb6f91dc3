/*
 * Loads an image file in steps: LoadImageFile opens the path and reads the fixed header. It
 * decodes the header and checks it against the kind asked for and its size limit, then compares
 * the file's size with the header's length plus any signature block. It then reads the payload in
 * 64 KiB pieces, checks the running CRC against the header, and finally reads the trailing
 * signature bytes. Each error is a phrase meant to follow the file's name in a message.
 */
#include "image_file.h"

#include "crc32.h"
#include "system/files.h"

#include <algorithm>

namespace flash {

namespace {

constexpr std::size_t kReadPiece = 64 * 1024;

bool HeaderFits(const ImageHeader& header, ImageKind kind, std::string& error)
{
    // An image of the wrong kind gives, for example, "is the cold loader, not a firmware image".
    if (header.kind != kind) {
        error = std::string("is ") + KindText(header.kind) + ", not " + KindText(kind);
        return false;
    }
    // The model is checked only for firmware, since loaders are limited by a fixed size.
    if (kind == ImageKind::Firmware && header.model >= kModelCount) {
        error = "names no Vandrel model (model number " + std::to_string(header.model) + ")";
        return false;
    }
    // Refused before anything is read, so a header with a huge length never causes a huge
    // allocation.
    if (header.length > PayloadLimit(header)) {
        error = "says it holds " + std::to_string(header.length) + " bytes, more than the " +
                std::to_string(PayloadLimit(header)) + " bytes " +
                (kind == ImageKind::Firmware ? std::string("of a ") + ModelName(header.model) + "'s flash"
                                             : std::string("a loader may have"));
        return false;
    }
    return true;
}

// The next size bytes of fd: fewer only at its end.
bool ReadUpTo(int fd, std::size_t size, std::string& bytes, std::string& error)
{
    bytes.assign(size, '\0');
    std::size_t have = 0;
    while (have < size) {
        const sys::IoResult got = sys::ReadSome(fd, bytes.data() + have, size - have);
        if (got.error != 0) {
            error = "cannot be read: " + sys::ErrorText(got.error);
            return false;
        }
        // A read of zero bytes is the end of the file; what was read so far is returned with
        // success.
        if (got.bytes == 0)
            break;
        have += got.bytes;
    }
    bytes.resize(have);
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
    const sys::RegularFile file = sys::OpenRegularFile(path);
    // Folders and other kinds of file are refused before any read is tried.
    if (file.type != sys::FileType::Regular && file.type != sys::FileType::Other) {
        error = std::string("is ") + sys::FileTypeText(file.type) + ", not an image file";
        return false;
    }
    if (file.error != 0) {
        error = "cannot be read: " + sys::ErrorText(file.error);
        return false;
    }
    if (!file.fd.IsOpen()) {
        error = "is not a regular file, so not an image file";
        return false;
    }
    std::string header;
    // A file shorter than the header returns fewer bytes here, and DecodeHeader then reports it as
    // too short.
    if (!ReadUpTo(file.fd.Get(), kImageHeaderSize, header, error))
        return false;
    if (!DecodeHeader(header, image.header, error) || !HeaderFits(image.header, kind, error))
        return false;

    // The length is taken from the file's size: a header saying 1000 bytes in a file with 900
    // after the header gives "is truncated: 900 of 1000 bytes".
    const unsigned long long have = file.size > kImageHeaderSize ? file.size - kImageHeaderSize : 0, want = image.header.length;
    if (have < want) {
        error = "is truncated: " + std::to_string(have) + " of " + std::to_string(want) + " bytes";
        return false;
    }
    // A signed image's signature block follows its payload; the signature check judges it.
    const unsigned long long room = want + (image.header.format == kSignedFormat ? kSignatureBlockSize : 0);
    // An unsigned 1000-byte image followed by 1100 bytes gives room 1000, so "has 100 bytes past
    // its end".
    if (have > room) {
        error = "has " + std::to_string(have - room) + " bytes past its end";
        return false;
    }
    image.payload.clear();
    image.payload.reserve(image.header.length);
    std::uint32_t crc = 0;
    std::string piece(kReadPiece, '\0');
    // The loop is bounded by the header's length, so bytes added to the file while it is read are
    // not taken in.
    while (image.payload.size() < image.header.length) {
        const sys::IoResult got = sys::ReadSome(file.fd.Get(), piece.data(),
                                                std::min(piece.size(), image.header.length - image.payload.size()));
        if (got.error != 0) {
            error = "cannot be read: " + sys::ErrorText(got.error);
            return false;
        }
        if (got.bytes == 0)
            break;
        // The CRC is carried from piece to piece, so the payload is never scanned twice.
        crc = Crc32(piece.data(), got.bytes, crc);
        image.payload.append(piece, 0, got.bytes);
    }
    // The file ended early, for example because it shrank after its size was taken.
    if (image.payload.size() != image.header.length) {
        error = "cannot be read whole: " + std::to_string(image.payload.size()) + " of " + std::to_string(want) + " bytes";
        return false;
    }
    if (crc != image.header.payloadCrc) {
        error = "is corrupted (checksum mismatch)";
        return false;
    }
    // The signature size is whatever follows the payload: zero for an unsigned image, and up to
    // kSignatureBlockSize for a signed one.
    const auto signatureSize = static_cast<std::size_t>(have - want);
    if (!ReadUpTo(file.fd.Get(), signatureSize, image.signature, error))
        return false;
    if (image.signature.size() != signatureSize) {
        error = "cannot be read whole: its signature block is cut short";
        return false;
    }
    return true;
}

} // namespace flash
