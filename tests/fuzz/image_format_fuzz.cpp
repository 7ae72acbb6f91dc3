// An image file or a Begin request as anyone may make one: decoding never reads past what
// it is given, and what decodes is what was encoded.

#include "image_format.h"
#include "protocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    flash::Image image;
    std::string error;
    if (flash::DecodeImage(bytes, image, error)) {
        if (!error.empty() || image.payload.size() != image.header.length || image.signature.size() > flash::kSignatureBlockSize ||
            bytes.size() != flash::kImageHeaderSize + image.header.length + image.signature.size())
            std::abort();
        flash::Image again;
        if (!flash::DecodeImage(flash::EncodeHeader(image.header) + image.payload + image.signature, again, error) ||
            again.signature != image.signature ||
            again.header.version != image.header.version || again.header.kind != image.header.kind ||
            again.header.model != image.header.model || again.payload != image.payload)
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    flash::BeginRequest begin;
    error.clear();
    if (flash::DecodeBegin(bytes, begin, error) != error.empty())
        std::abort();
    return 0;
}
