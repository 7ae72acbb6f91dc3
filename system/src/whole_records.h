#pragma once
// The part of a record log that whole records make up, found from its end, where a
// record cut short can only be: what every platform's writer cuts a log back to before
// it appends.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sys {

// Reads size bytes at offset into bytes; false when the read fails.
using ReadAt = std::function<bool(std::uint64_t offset, std::size_t size, std::string& bytes)>;

// The length of the whole records of a log of fileSize bytes; nothing if a read failed.
std::optional<std::uint64_t> WholeRecordsLength(std::uint64_t fileSize, std::string_view endMark, const ReadAt& readAt);

} // namespace sys
