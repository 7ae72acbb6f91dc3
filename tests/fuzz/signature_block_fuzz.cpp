// A signature block, or a signed image, as anyone may make one: parsing never reads past
// what it is given, what parses encodes to the same bytes, and a forged signature never
// verifies against the key it names.

#include "image_format.h"
#include "signature_block.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// A fixed public key (a valid curve point) that the corpus's blocks name.
const std::string& Key()
{
    static const std::string key = [] {
        std::string bytes;
        for (const unsigned char byte : {0xd7, 0x5a, 0x98, 0x01, 0x82, 0xb1, 0x0a, 0xb7, 0xd5, 0x4b, 0xfe, 0xd3, 0xc9, 0x64, 0x07, 0x3a,
                                         0x0e, 0xe1, 0x72, 0xf3, 0xda, 0xa6, 0x23, 0x25, 0xaf, 0x02, 0x1a, 0x68, 0xf7, 0x07, 0x51, 0x1a})
            bytes += static_cast<char>(byte);
        return bytes;
    }();
    return key;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    flash::SignatureBlock block;
    std::string error;
    const bool parsed = flash::ParseSignatureBlock(bytes, block, error);
    if (parsed != error.empty())
        std::abort();
    if (parsed && (block.keyId.size() != flash::kKeyIdSize || block.signature.size() != flash::kSignatureSize ||
                   flash::EncodeSignatureBlock(block) != bytes))
        std::abort();

    flash::TrustedKeys keys;
    keys.Add(Key());
    flash::Image image;
    if (flash::DecodeImage(bytes, image, error)) {
        // Without the key's secret no input can be genuine.
        if (flash::CheckImage(keys, image) == flash::Authenticity::Genuine)
            std::abort();
    }
    return 0;
}
