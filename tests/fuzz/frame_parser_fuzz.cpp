// Bytes off the line, in two pieces and then a quiet line: every frame found is one that
// encodes to the same bytes, and its payloads decode without reading past their end.

#include "protocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(const flash::Frame& frame)
{
    if (frame.payload.size() > flash::kMaxPayload)
        std::abort();
    flash::FrameParser again;
    again.Feed(flash::EncodeFrame(frame));
    const auto parsed = again.Next();
    if (!parsed || parsed->type != frame.type || parsed->sequence != frame.sequence || parsed->payload != frame.payload)
        std::abort();
    flash::Ident ident;
    if (flash::DecodeIdent(frame.payload, ident) &&
        (frame.payload.size() < flash::kIdentSize || frame.payload.size() > flash::kLongestIdent ||
         ident.serial.size() > flash::kLongestSerial))
        std::abort();
    flash::BeginRequest begin;
    std::string error;
    flash::DecodeBegin(frame.payload, begin, error);
    for (const char c : flash::PrintableText(frame.payload))
        if (c < 0x20 || c > 0x7E)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = size ? data[0] % (size + 1) : 0;
    flash::FrameParser parser;
    parser.Feed(bytes.substr(0, split));
    while (const auto frame = parser.Next())
        Check(*frame);
    parser.Feed(bytes.substr(split));
    while (const auto frame = parser.Next())
        Check(*frame);
    parser.LineIdle();
    while (const auto frame = parser.Next())
        Check(*frame);
    return 0;
}
