#pragma once
// A log that several programs append records to at once, such as the flash utility's run
// log. Every record begins and ends with marks of the log's format (its end mark it holds
// nowhere else), and is added in one write under an exclusive lock, so that no two
// interleave. A record that a writer left cut short (killed, or out of room, part-way) is
// removed by the next writer before it adds its own; readers take no lock and read whole
// records alone. The log stays bounded: a record that would take it past its largest size
// makes room by dropping the oldest records, so that about half of it remains.

#include "system/lock_wait.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

struct RecordLogFormat {
    std::string_view name;         // what the log is called in messages, "run log"
    std::string_view start;        // every record begins with it
    std::string_view end;          // every record ends with it and holds it nowhere else
    std::size_t longestRecord = 0; // no record is longer, so a writer never cuts more away
    std::uint64_t largestLog = 0;
};

// Appends record to the log at path. A missing log is made, with the folders it lacks, for
// this user alone. Nothing is written to a log that is a link, another user's, has a second
// name, lies in a folder that others can write to, or does not read as a log of this
// format. A lock that another writer holds is waited for kLockPatience at most.
// "" once the record is there, else why it is not.
std::string AppendRecord(const std::string& path, const std::string& record, const RecordLogFormat& format,
                         const WaitClock& clock = SystemWaitClock());

struct LogTail {
    std::vector<std::string> records; // the last ones, oldest first
    std::uint64_t total = 0;          // how many whole records the log holds
};

// The last count whole records of the log at path, read from its end ("" and none when
// there is no log yet). "" or why the log cannot be read.
std::string ReadLastRecords(const std::string& path, const RecordLogFormat& format, std::size_t count, LogTail& tail);

} // namespace sys
