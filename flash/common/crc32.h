#pragma once
// CRC-32 (IEEE 802.3, reflected), zlib's.

#include <cstddef>
#include <cstdint>

namespace flash {

// Continues crc over the bytes; 0 to begin with.
std::uint32_t Crc32(const void* data, std::size_t size, std::uint32_t crc = 0);

} // namespace flash
