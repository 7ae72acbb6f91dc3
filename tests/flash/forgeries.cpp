/*
 * Builds the forgeries from one genuine model-3 firmware image signed with the maker's key, each a
 * copy changed in one way and paired with the words its refusal must contain. Copies that keep a
 * signature but change what was signed expect "altered after signing", and those with no usable
 * signature expect "not signed by the maker".
 */
#include "forgeries.h"

#include "crc32.h"

namespace {

using namespace flash;

// Recomputing the payload CRC lets the altered copy pass its checksum, leaving only the signature
// to catch the change.
void RecomputeCrc(Image& image) { image.header.payloadCrc = Crc32(image.payload.data(), image.payload.size()); }

} // namespace

std::vector<Forgery> Forgeries(const KeyPair& maker)
{
    const std::string payload = Noise(6000, 3);
    const Image genuine = SignedImage(ImageKind::Firmware, 3, "1.06", payload, maker);
    std::vector<Forgery> forgeries;

    Image unsigned_ = genuine;
    unsigned_.signature.clear();
    forgeries.push_back({"Unsigned", unsigned_, "not signed by the maker"});

    Image oldFormat = unsigned_;
    oldFormat.header.format = 1;
    forgeries.push_back({"OfTheFormatBeforeSignatures", oldFormat, "not signed by the maker"});

    forgeries.push_back({"SignedByAnotherKey", SignedImage(ImageKind::Firmware, 3, "1.06", payload, OtherKey()),
                         "signed by an unknown key"});

    Image altered = genuine;
    altered.payload[4321] ^= 0x20;
    RecomputeCrc(altered);
    forgeries.push_back({"APayloadByteAlteredWithItsChecksums", altered, "altered after signing"});

    // A second seed gives a different payload of the same size, genuinely signed, before it takes
    // over the first image's signature.
    Image borrowed = SignedImage(ImageKind::Firmware, 3, "1.06", Noise(6000, 4), maker);
    borrowed.signature = genuine.signature;
    forgeries.push_back({"TheSignatureOfAnotherImage", borrowed, "altered after signing"});

    Image loader = SignedImage(ImageKind::PilotLoader, kAnyModel, "1.06", payload, maker);
    loader.header.kind = ImageKind::Firmware;
    loader.header.model = 3;
    forgeries.push_back({"ALoaderSignedAsFirmware", loader, "altered after signing"});

    Image truncated = genuine;
    truncated.signature.resize(kSignatureBlockSize / 2);
    forgeries.push_back({"ATruncatedSignatureBlock", truncated, "not signed by the maker"});
    return forgeries;
}
