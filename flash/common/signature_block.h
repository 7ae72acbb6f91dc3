#pragma once
// The signature block that ends every image of format 2: the maker's Ed25519 signature
// over the SHA-256 of the image's header and payload.
//
//   offset  size  field
//   0       4     magic "VDSG"
//   4       1     block version, 1
//   5       1     algorithm, 1: Ed25519 over the SHA-256 of header and payload
//   6       2     reserved, 0
//   8       8     key id: the first 8 bytes of the SHA-256 of the signer's public key
//   16      64    signature, R then S

#include "image_format.h"
#include "signing.h"

#include <string>
#include <vector>

namespace flash {


struct SignatureBlock {
    std::string keyId;     // kKeyIdSize bytes
    std::string signature; // kSignatureSize bytes
};

std::string EncodeSignatureBlock(const SignatureBlock& block);
// error says what is wrong ("is cut short: ...").
bool ParseSignatureBlock(const std::string& bytes, SignatureBlock& block, std::string& error);

// What is signed: the SHA-256 of the header's 36 bytes, then the payload.
class SignedDigest {
public:
    explicit SignedDigest(const ImageHeader& header);
    void Add(std::string_view payload) { m_hash.Add(payload); }
    std::string Finish() { return m_hash.Finish(); }

private:
    Sha256 m_hash;
};
std::string DigestOf(const Image& image);

// The public keys a checker trusts.
class TrustedKeys {
public:
    void Add(const std::string& publicKey);
    // The key that id names; nullptr when none.
    const std::string* Find(const std::string& keyId) const;
    std::size_t Count() const { return m_keys.size(); }

private:
    struct Key {
        std::string id, publicKey;
    };
    std::vector<Key> m_keys; // their ids taken once, as they come
};

enum class Authenticity { Genuine, Unsigned, UnknownKey, Altered };

// The verdict on a signature block (the image's own: empty for format 1) for a digest.
Authenticity CheckSignature(const TrustedKeys& keys, const ImageHeader& header, const std::string& block,
                            const std::string& digest);
// The image as it is: its digest is taken here.
Authenticity CheckImage(const TrustedKeys& keys, const Image& image);
// "not signed by the maker", "signed by an unknown key", "altered after signing".
const char* AuthenticityText(Authenticity verdict);

// Signs an image with key: the image becomes format 2 with its signature block.
void SignImage(Image& image, const KeyPair& key);
// An image's file bytes: header, payload and, for format 2, its signature block.
std::string ImageFileBytes(const Image& image);

} // namespace flash
