#pragma once
// A log that several programs append records to at once, such as the flash utility's run
// log. Every record ends with the same end mark (which it holds nowhere else), and is
// added in one write under an exclusive lock, so that no two interleave. A record that a
// writer left cut short (killed, or out of room, part-way) is removed by the next writer
// before it adds its own; readers take no lock and read the whole records alone.

#include <cstddef>
#include <string>
#include <string_view>

namespace sys {

// Appends record to the log at path. A missing log is made, with the folders it lacks,
// for this user alone. 0, or the system's error number.
int AppendRecord(const std::string& path, const std::string& record, std::string_view endMark);

// The whole records of the log at path into records ("" when there is no log yet).
// 0, or the system's error number.
int ReadRecords(const std::string& path, std::string& records, std::string_view endMark);

// How much of contents the whole records make up: up to the end of the last end mark.
std::size_t WholeRecordsLength(std::string_view contents, std::string_view endMark);

// What the system says of one of these error numbers.
std::string ErrorText(int error);

} // namespace sys
