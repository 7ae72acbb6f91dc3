// The device's unpacker fed any bytes as data frames: it never gives more than the room
// left of the object; and whatever the bytes, packed by the host, they unpack unchanged.

#include "packing.h"
#include "protocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t kRoom = 256 * 1024;

std::string Unpack(const std::string& stream, std::size_t room, flash::Inflater::State& state)
{
    flash::Inflater inflater;
    std::string out;
    for (std::size_t at = 0; at < stream.size() || at == 0; at += flash::kDataChunk) {
        state = inflater.Unpack(std::string_view(stream).substr(at, flash::kDataChunk), room - out.size(),
                                [&](std::string_view piece) { out += piece; });
        if (out.size() > room)
            std::abort();
        if (state == flash::Inflater::State::Damaged || stream.empty())
            break;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    flash::Inflater::State state = flash::Inflater::State::Open;
    Unpack(bytes, kRoom, state);

    flash::Deflater deflater;
    std::string packed;
    deflater.Pack(bytes, true, packed);
    // Exactly the room of the object: a stream that fits it exactly is whole.
    if (Unpack(packed, bytes.size(), state) != bytes || state != flash::Inflater::State::Ended)
        std::abort();
    return 0;
}
