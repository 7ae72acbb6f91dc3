#pragma once
// Reading a record log from its end, where a record cut short can only be, in pieces: what
// every platform's writer and reader do with the log they opened.

#include "system/record_log.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace sys {

// Reads size bytes at offset into bytes; false when the read fails.
using ReadAt = std::function<bool(std::uint64_t offset, std::size_t size, std::string& bytes)>;

struct LogExtent {
    std::uint64_t whole = 0; // the length of the log's whole records
    std::string problem;     // why the log is to be left alone; empty when it reads as one
};

// How far the whole records of a log of size bytes at path reach: a cut record at its end is
// shorter than the longest record and begins as a record does, and so does the last whole one.
LogExtent MeasureLog(const std::string& path, std::uint64_t size, const RecordLogFormat& format, const ReadAt& readAt);

// Whether adding bytes to whole bytes of records takes the log past its largest size.
bool NeedsRoom(std::uint64_t whole, std::uint64_t adding, const RecordLogFormat& format);

// The newest whole records that leave adding bytes of room in half the largest log.
std::optional<std::string> NewestRecords(std::uint64_t whole, std::uint64_t adding, const RecordLogFormat& format,
                                         const ReadAt& readAt);

// The last count of the whole records, read backwards from whole, and how many there are.
bool ReadTail(std::uint64_t whole, const RecordLogFormat& format, std::size_t count, const ReadAt& readAt,
              LogTail& tail);

} // namespace sys
