/*
 * Builds run-log records and appends them to the log. FormatRecord renders a RunRecord as "Name:
 * value" lines, passing each value through OneLine. AppendToRunLog hands that text to
 * sys::AppendRecord with kRunLogFormat. LocalTimeText finds the UTC offset by reading both the
 * local and the UTC broken-down times as if they were UTC and subtracting. RunLogPath gives an
 * empty path when there is no state folder, and AppendToRunLog reports that as its reason.
 */
#include "run_log.h"

#include "system/process_identity.h"
#include "system/record_log.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace flash {

namespace {

// A value on one short line: no control character of a file name or a message may start
// another line or another record, and no value may take the record past its longest.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    // With kLongestValue at 120, kept is 117: the first 58 and the last 59 characters stay around
    // "...", for exactly 120.
    if (text.size() > kLongestValue) {
        const std::size_t kept = kLongestValue - 3;
        text = text.substr(0, kept / 2) + "..." + text.substr(text.size() - (kept - kept / 2));
    }
    return text;
}

long long SecondsSinceEpoch(const std::tm& fields)
{
    using namespace std::chrono;
    // Turns the calendar fields into days since 1970-01-01 with chrono's civil calendar, with no
    // time zone applied. tm_year counts from 1900 and tm_mon from 0.
    const sys_days date = year(fields.tm_year + 1900) / month(static_cast<unsigned>(fields.tm_mon + 1)) /
                         day(static_cast<unsigned>(fields.tm_mday));
    return date.time_since_epoch().count() * 86400LL + fields.tm_hour * 3600LL + fields.tm_min * 60LL + fields.tm_sec;
}

std::string DeviceText(const RunRecord& record)
{
    // Three cases: the port was never claimed, the device gave no model, or the full details are
    // known.
    if (!record.deviceAsked)
        return "not reached";
    if (record.device.model.empty())
        return "unknown";
    const std::string serial = record.device.serial.empty() ? "" : ", serial number " + record.device.serial;
    return record.device.model + serial + ", firmware " + record.device.before + " before, " + record.device.after +
           " after";
}

std::string Counted(int count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string RunByText(const RunRecord& record)
{
    const std::string user = record.user.empty() ? "an unknown user" : record.user;
    const std::string host = record.host.empty() ? "an unnamed host" : record.host;
    return user + " on " + host + ", " + record.tool;
}

} // namespace

std::string LocalTimeText(std::time_t time)
{
    const std::tm* localFields = std::localtime(&time);
    // If localtime fails, every field is zero. If gmtime fails, the local fields stand in, which
    // makes the offset zero.
    const std::tm local = localFields ? *localFields : std::tm {};
    const std::tm* utcFields = std::gmtime(&time);
    const std::tm utc = utcFields ? *utcFields : local;
    // The local clock's lead on UTC: its fields read as if they were UTC's.
    const long long offset = SecondsSinceEpoch(local) - SecondsSinceEpoch(utc);
    // The size of the offset is split into hours and minutes, with the sign printed on its own, so
    // an offset of -5400 s prints as -01:30.
    const long long minutes = (offset < 0 ? -offset : offset) / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d %c%02lld:%02lld", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return text;
}

std::string FormatRecord(const RunRecord& record)
{
    std::string image = record.image;
    if (!record.imageVersion.empty())
        image += ", " + record.imageModel + " firmware " + record.imageVersion;
    // Port 0: -s all, before any port with a Vandrel was found.
    std::string port = record.port == 0 ? std::string("all") : "COM" + std::to_string(record.port);
    if (!record.portDevice.empty())
        port += " (" + record.portDevice + ")";
    port += " at " + std::to_string(record.baud) + " bit/s";
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.2f s", record.seconds);

    std::string text;
    // Only the values go through OneLine. The names and the ": " separator are fixed text.
    const auto line = [&text](const char* name, const std::string& value) {
        text.append(name).append(": ").append(OneLine(value)).append("\n");
    };
    line("Time", LocalTimeText(record.started));
    line("Run by", RunByText(record));
    line("Image", image);
    line("Port", port);
    line("Device", DeviceText(record));
    line("Result", "exit status " + std::to_string(record.exitStatus) + ", " + record.result);
    line("Retries", Counted(record.device.framesSentAgain, "frame sent again", "frames sent again") + ", " +
                        Counted(record.device.answersAwaitedAgain, "answer waited for again",
                                "answers waited for again"));
    line("Duration", duration);
    // text already ends in a newline, so this extra one ends the record with kRecordEnd's empty
    // line.
    return text + "\n";
}

std::string RunLogPath()
{
    const std::string folder = sys::UserStateFolder();
    return folder.empty() ? std::string() : (std::filesystem::path(folder) / "clRFU.log").string();
}

std::string AppendToRunLog(const std::string& path, const RunRecord& record)
{
    if (path.empty())
        return "the system names no folder for it";
    // The empty-path case is turned into a reason here rather than passed on, because an empty
    // return means the record was written.
    return sys::AppendRecord(path, FormatRecord(record), kRunLogFormat);
}

} // namespace flash
