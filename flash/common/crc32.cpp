#include "crc32.h"

#include <zlib.h>

namespace flash {

std::uint32_t Crc32(const void* data, std::size_t size, std::uint32_t crc)
{
    // zlib takes lengths of its own type; feed it in pieces it can count.
    const auto* bytes = static_cast<const Bytef*>(data);
    uLong value = crc;
    while (size > 0) {
        const auto piece = static_cast<uInt>(size < 0x40000000U ? size : 0x40000000U);
        value = ::crc32(value, bytes, piece);
        bytes += piece;
        size -= piece;
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace flash
