/*
 * Each key is made on the first call to its own function and kept for the process, so MakerKey and
 * OtherKey are two keys. A failed MakeKeyPair leaves an empty pair.
 */
#include "test_keys.h"

#include <random>

namespace {

flash::KeyPair Made()
{
    const std::optional<flash::KeyPair> key = flash::MakeKeyPair();
    return key ? *key : flash::KeyPair{};
}

} // namespace

const flash::KeyPair& MakerKey()
{
    static const flash::KeyPair key = Made();
    return key;
}

const flash::KeyPair& OtherKey()
{
    static const flash::KeyPair key = Made();
    return key;
}

flash::TrustedKeys MakerTrust()
{
    flash::TrustedKeys keys;
    keys.Add(MakerKey().publicKey);
    return keys;
}

flash::Image SignedImage(flash::ImageKind kind, std::uint8_t model, const std::string& version, const std::string& payload,
                         const flash::KeyPair& key)
{
    flash::Image image;
    std::string error;
    // Encoding and then decoding yields the Image that SignImage then signs.
    flash::DecodeImage(flash::EncodeImage(kind, model, version, payload), image, error);
    flash::SignImage(image, key);
    return image;
}

std::string Noise(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    // Each byte is the low eight bits of one draw.
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}
