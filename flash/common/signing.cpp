/*
 * Wraps libgcrypt for Ed25519 key generation, signing and verification, and for SHA-256 hashing.
 * Every entry point first calls Ready, which sets the library up once and remembers whether that
 * worked. Keys, messages and signatures are built as libgcrypt S-expressions, each held in a Sexp
 * so it is released on every return path, and results are read back out by token with TokenData. A
 * signature travels as 64 bytes, r followed by s, and a key as its raw 32-byte seed and 32-byte
 * point. Sha256 keeps one open digest handle behind m_handle, and Sha256Of and KeyIdOf hash in one
 * go through it.
 */
#include "signing.h"

#include <gcrypt.h>

#include <cstring>

namespace flash {

namespace {

// The library is set up once, before its first use, as its manual asks.
bool Ready()
{
    // The lambda runs on the first call only, since a static local is initialized once even with
    // several threads; a failed version check is kept as false, so every later call fails as well.
    static const bool ready = [] {
        if (!gcry_check_version(GCRYPT_VERSION))
            return false;
        // Both controls come before the library is used for anything else, and secure memory is
        // turned off before initialization is marked finished.
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    return ready;
}

// Deleter that lets std::unique_ptr own a gcry_sexp_t, so every S-expression built or found here
// is released when its Sexp goes out of scope.
struct SexpFree {
    void operator()(gcry_sexp_t sexp) const { gcry_sexp_release(sexp); }
};
using Sexp = std::unique_ptr<gcry_sexp, SexpFree>;

// The bytes of the first datum after a token, such as q in (public-key (ecc ... (q ...))).
std::string TokenData(gcry_sexp_t list, const char* token)
{
    // The found sublist is a new S-expression of its own; element 0 is the token itself, so
    // element 1 is its datum, and a missing token or datum gives an empty string.
    const Sexp found(gcry_sexp_find_token(list, token, 0));
    if (!found)
        return {};
    std::size_t length = 0;
    const char* data = gcry_sexp_nth_data(found.get(), 1, &length);
    return data ? std::string(data, length) : std::string();
}

// The library may give a public key with a 0x40 prefix (its native point format).
std::string PlainPoint(std::string point)
{
    // For example, a 33-byte point that starts with 0x40 becomes its 32 bytes; a 32-byte point or
    // any other length passes unchanged, and the size checks of MakeKeyPair and Sign then turn
    // away a wrong one.
    if (point.size() == kPublicKeySize + 1 && static_cast<unsigned char>(point[0]) == 0x40)
        point.erase(0, 1);
    return point;
}

Sexp PrivateKey(const KeyPair& key)
{
    gcry_sexp_t sexp = nullptr;
    // Each %b takes an int length and a pointer, so the key parts go in as raw bytes; null is
    // returned when the build fails.
    if (gcry_sexp_build(&sexp, nullptr, "(private-key (ecc (curve Ed25519) (flags eddsa) (q %b) (d %b)))",
                        static_cast<int>(key.publicKey.size()), key.publicKey.data(),
                        static_cast<int>(key.privateKey.size()), key.privateKey.data()) != 0)
        return nullptr;
    return Sexp(sexp);
}

Sexp Data(std::string_view message)
{
    gcry_sexp_t sexp = nullptr;
    // The message goes in whole with SHA-512 named as the hash; it is not hashed here first.
    if (gcry_sexp_build(&sexp, nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))",
                        static_cast<int>(message.size()), message.data()) != 0)
        return nullptr;
    return Sexp(sexp);
}

} // namespace

std::optional<KeyPair> MakeKeyPair()
{
    // Builds a genkey request, has the library make the pair, then reads d and q from its
    // private-key list; any failure, or a part of another size than the header states, gives
    // nothing.
    if (!Ready())
        return std::nullopt;
    gcry_sexp_t params = nullptr, made = nullptr;
    if (gcry_sexp_build(&params, nullptr, "(genkey (ecc (curve Ed25519) (flags eddsa)))") != 0)
        return std::nullopt;
    // Each result is put into a Sexp as soon as it exists, so it is released on every later
    // return.
    const Sexp request(params);
    if (gcry_pk_genkey(&made, request.get()) != 0)
        return std::nullopt;
    const Sexp pair(made);
    const Sexp secret(gcry_sexp_find_token(pair.get(), "private-key", 0));
    if (!secret)
        return std::nullopt;
    KeyPair key{TokenData(secret.get(), "d"), PlainPoint(TokenData(secret.get(), "q"))};
    if (key.privateKey.size() != kPrivateKeySize || key.publicKey.size() != kPublicKeySize)
        return std::nullopt;
    return key;
}

std::string Sign(const KeyPair& key, std::string_view message)
{
    // Lengths are checked before anything is built, so a short or overlong key gives an empty
    // signature without calling the library.
    if (!Ready() || key.privateKey.size() != kPrivateKeySize || key.publicKey.size() != kPublicKeySize)
        return {};
    const Sexp secret = PrivateKey(key), data = Data(message);
    gcry_sexp_t made = nullptr;
    if (!secret || !data || gcry_pk_sign(&made, data.get(), secret.get()) != 0)
        return {};
    const Sexp signature(made);
    std::string r = TokenData(signature.get(), "r"), s = TokenData(signature.get(), "s");
    // r and s must each be kSignatureSize / 2 = 32 bytes; any other size gives an empty string,
    // not a 64-byte result with r and s shifted.
    if (r.size() != kSignatureSize / 2 || s.size() != kSignatureSize / 2)
        return {};
    return r + s;
}

bool Verify(const std::string& publicKey, std::string_view message, const std::string& signature)
{
    // Only a 32-byte key and a 64-byte signature go on; the signature is then split into r from
    // bytes 0 to 31 and s from bytes 32 to 63.
    if (!Ready() || publicKey.size() != kPublicKeySize || signature.size() != kSignatureSize)
        return false;
    gcry_sexp_t key = nullptr, value = nullptr;
    if (gcry_sexp_build(&key, nullptr, "(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))",
                        static_cast<int>(publicKey.size()), publicKey.data()) != 0)
        return false;
    const Sexp publicSexp(key);
    if (gcry_sexp_build(&value, nullptr, "(sig-val (eddsa (r %b) (s %b)))", static_cast<int>(kSignatureSize / 2),
                        signature.data(), static_cast<int>(kSignatureSize / 2), signature.data() + kSignatureSize / 2) != 0)
        return false;
    const Sexp signatureSexp(value);
    const Sexp data = Data(message);
    // A message that cannot be built counts as not verified; otherwise only a zero result from
    // gcry_pk_verify is true.
    return data && gcry_pk_verify(signatureSexp.get(), data.get(), publicSexp.get()) == 0;
}

// Owns the digest handle; the destructor closes it only when it was opened.
struct Sha256::Handle {
    gcry_md_hd_t md = nullptr;
    ~Handle()
    {
        if (md)
            gcry_md_close(md);
    }
};

Sha256::Sha256() : m_handle(std::make_unique<Handle>())
{
    // When Ready fails, md stays null, so Add does nothing and Finish gives an empty string.
    if (Ready())
        gcry_md_open(&m_handle->md, GCRY_MD_SHA256, 0);
}

Sha256::~Sha256() = default;
// A moved-from Sha256 has a null m_handle, which Add and Finish both check before use.
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::Add(std::string_view bytes)
{
    if (m_handle && m_handle->md)
        gcry_md_write(m_handle->md, bytes.data(), bytes.size());
}

std::string Sha256::Finish()
{
    if (!m_handle || !m_handle->md)
        return {};
    // The 32 bytes that gcry_md_read points at belong to the handle, so they are copied out before
    // the reset below.
    std::string digest(reinterpret_cast<const char*>(gcry_md_read(m_handle->md, GCRY_MD_SHA256)), kDigestSize);
    // The handle is reset so the same object can hash a new input straight away.
    gcry_md_reset(m_handle->md);
    return digest;
}

std::string Sha256Of(std::string_view bytes)
{
    Sha256 hash;
    hash.Add(bytes);
    return hash.Finish();
}

// The first kKeyIdSize bytes of the key's digest; when hashing is unavailable the digest is empty
// and so is the id.
std::string KeyIdOf(const std::string& publicKey) { return Sha256Of(publicKey).substr(0, kKeyIdSize); }

} // namespace flash
