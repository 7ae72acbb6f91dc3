#pragma once
// The run log: one record per run of clRFU, kept per user, so that what an update did
// outlives its console window. A record is eight "Name: value" lines and an empty line:
//
//   Time: 2026-03-07 14:03:55 +01:00
//   Run by: ann on bench-2, clRFU 1.2.0
//   Image: /home/ann/.local/share/vdflash/bin/VD4-NW.bin, Vandrel4 Network firmware 1.06
//   Port: COM3 (/dev/ttyUSB0) at 115200 bit/s
//   Device: Vandrel4 Network, serial number VD4-000123, firmware 1.00 before, 1.06 after
//   Result: exit status 0, update successful
//   Retries: 2 frames sent again, 1 answer waited for again
//   Duration: 41.24 s

#include "flasher.h"
#include "system/record_log.h"

#include <ctime>
#include <string>
#include <string_view>

namespace flash {

struct RunRecord {
    std::time_t started = 0;
    std::string tool; // "clRFU" and its version
    std::string host;
    std::string user;
    std::string image;        // its path, made absolute
    std::string imageVersion; // empty when the image could not be read
    std::string imageModel;
    int port = 0;
    int baud = 0;
    std::string portDevice; // the device behind the port; empty when not known
    bool deviceAsked = false; // the port was claimed and the device looked for
    DeviceReport device;
    std::string result; // "update successful", or why the run failed
    int exitStatus = 0;
    double seconds = 0;
};

// What ends every record.
inline constexpr std::string_view kRecordEnd = "\n\n";
// No value is longer, so that a record stays under a kilobyte.
inline constexpr std::size_t kLongestValue = 120;
// The run log as a file: records of eight short lines, a megabyte at most; past that, the
// newest half a megabyte is kept.
inline constexpr sys::RecordLogFormat kRunLogFormat {"run log", "Time: ", kRecordEnd, 1024, 1024 * 1024};

// The record as the log keeps it, every value on one line of printable characters, and a
// value longer than kLongestValue shortened in its middle.
std::string FormatRecord(const RunRecord& record);
// The local time as "2025-03-07 14:03:55 +01:00".
std::string LocalTimeText(std::time_t time);

// clRFU.log in the user's state folder; empty when the system names no such folder.
std::string RunLogPath();
// Appends the record to the log at path: "" once it is there, else why it is not.
std::string AppendToRunLog(const std::string& path, const RunRecord& record);

} // namespace flash
