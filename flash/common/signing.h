#pragma once
// Ed25519 keys and signatures, and SHA-256, all from libgcrypt: nothing of the
// cryptography is written here.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace flash {

inline constexpr std::size_t kPublicKeySize = 32;
inline constexpr std::size_t kPrivateKeySize = 32; // the Ed25519 seed
inline constexpr std::size_t kSignatureSize = 64;
inline constexpr std::size_t kDigestSize = 32;
inline constexpr std::size_t kKeyIdSize = 8;

struct KeyPair {
    std::string privateKey; // kPrivateKeySize bytes
    std::string publicKey;  // kPublicKeySize bytes
};

// A fresh key pair from the library's strong random source; nothing when it fails.
std::optional<KeyPair> MakeKeyPair();
// Signs message; empty when the key is unusable.
std::string Sign(const KeyPair& key, std::string_view message);
bool Verify(const std::string& publicKey, std::string_view message, const std::string& signature);

// SHA-256, taken in pieces.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;
    void Add(std::string_view bytes);
    // The digest of everything added; the hash then starts over.
    std::string Finish();

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};

std::string Sha256Of(std::string_view bytes);

// What names a public key in a signature block: the first 8 bytes of its SHA-256.
std::string KeyIdOf(const std::string& publicKey);

} // namespace flash
