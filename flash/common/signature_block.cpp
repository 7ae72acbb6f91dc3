/*
 * Encodes and parses the 80-byte signature block, and judges an image's authenticity from it.
 * SignImage fills in the header's format, length and CRC before hashing, because the digest covers
 * the encoded header. CheckSignature parses the block, looks up the signer's public key by key id
 * in TrustedKeys, and verifies the signature over the same kind of digest. Each failure maps to
 * its own Authenticity verdict.
 */
#include "signature_block.h"

#include "crc32.h"

#include <algorithm>

namespace flash {

namespace {

const char kBlockMagic[] = "VDSG";
constexpr std::uint8_t kBlockVersion = 1;
constexpr std::uint8_t kEd25519OverSha256 = 1;

} // namespace

std::string EncodeSignatureBlock(const SignatureBlock& block)
{
    std::string bytes(kBlockMagic, 4);
    bytes += static_cast<char>(kBlockVersion);
    bytes += static_cast<char>(kEd25519OverSha256);
    bytes += std::string(2, '\0');
    // The key id and signature are cut or NUL-padded to size, so a block is always 8 + 8 + 64 = 80
    // bytes.
    std::string keyId = block.keyId.substr(0, kKeyIdSize);
    keyId.resize(kKeyIdSize, '\0');
    std::string signature = block.signature.substr(0, kSignatureSize);
    signature.resize(kSignatureSize, '\0');
    return bytes + keyId + signature;
}

bool ParseSignatureBlock(const std::string& bytes, SignatureBlock& block, std::string& error)
{
    // An empty block, as in a format 1 image or a file that ends at its payload, gets its own
    // message.
    if (bytes.empty()) {
        error = "has no signature block";
        return false;
    }
    if (bytes.size() != kSignatureBlockSize) {
        error = "has a signature block of " + std::to_string(bytes.size()) + " bytes, not " +
                std::to_string(kSignatureBlockSize);
        return false;
    }
    if (bytes.compare(0, 4, kBlockMagic) != 0) {
        error = "has no signature block (no VDSG mark)";
        return false;
    }
    // Block version 1 and algorithm 1 are required, and the reserved bytes must be zero.
    if (static_cast<unsigned char>(bytes[4]) != kBlockVersion || static_cast<unsigned char>(bytes[5]) != kEd25519OverSha256 ||
        bytes[6] != '\0' || bytes[7] != '\0') {
        error = "has a signature block of a kind this utility does not know";
        return false;
    }
    block.keyId = bytes.substr(8, kKeyIdSize);
    block.signature = bytes.substr(8 + kKeyIdSize, kSignatureSize);
    return true;
}

// The encoded header goes in first, so changing its kind, model, version, length or CRC changes
// the digest.
SignedDigest::SignedDigest(const ImageHeader& header) { m_hash.Add(EncodeHeader(header)); }

std::string DigestOf(const Image& image)
{
    SignedDigest digest(image.header);
    digest.Add(image.payload);
    return digest.Finish();
}

void TrustedKeys::Add(const std::string& publicKey)
{
    // A key of the wrong size or one already held is ignored; its id is computed once, here.
    if (publicKey.size() != kPublicKeySize ||
        std::any_of(m_keys.begin(), m_keys.end(), [&](const Key& key) { return key.publicKey == publicKey; }))
        return;
    m_keys.push_back({KeyIdOf(publicKey), publicKey});
}

const std::string* TrustedKeys::Find(const std::string& keyId) const
{
    for (const Key& key : m_keys)
        if (key.id == keyId)
            return &key.publicKey;
    return nullptr;
}

Authenticity CheckSignature(const TrustedKeys& keys, const ImageHeader& header, const std::string& block,
                            const std::string& digest)
{
    SignatureBlock parsed;
    std::string error;
    // Below format 2 the verdict is Unsigned even when a block is present, and so is any block
    // that fails to parse.
    if (header.format < kSignedFormat || !ParseSignatureBlock(block, parsed, error))
        return Authenticity::Unsigned;
    const std::string* key = keys.Find(parsed.keyId);
    if (!key)
        return Authenticity::UnknownKey;
    // A known key whose signature does not verify means the header or payload changed after
    // signing.
    return Verify(*key, digest, parsed.signature) ? Authenticity::Genuine : Authenticity::Altered;
}

Authenticity CheckImage(const TrustedKeys& keys, const Image& image)
{
    return CheckSignature(keys, image.header, image.signature, DigestOf(image));
}

const char* AuthenticityText(Authenticity verdict)
{
    switch (verdict) {
    case Authenticity::Genuine: return "signed by the maker";
    case Authenticity::Unsigned: return "not signed by the maker";
    case Authenticity::UnknownKey: return "signed by an unknown key";
    case Authenticity::Altered: return "altered after signing";
    }
    // Reached only for a value outside the enum.
    return "not signed by the maker";
}

void SignImage(Image& image, const KeyPair& key)
{
    // These fields must be set before DigestOf, because the digest covers the encoded header.
    image.header.format = kSignedFormat;
    image.header.length = static_cast<std::uint32_t>(image.payload.size());
    image.header.payloadCrc = Crc32(image.payload.data(), image.payload.size());
    image.signature = EncodeSignatureBlock({KeyIdOf(key.publicKey), Sign(key, DigestOf(image))});
}

// Whatever signature holds is appended; it is empty for an image with no block.
std::string ImageFileBytes(const Image& image) { return EncodeHeader(image.header) + image.payload + image.signature; }

} // namespace flash
