/*
 * Finds how far a log of records reaches in whole records, and reads its newest records, all
 * through positioned reads by a ReadAt function. A record begins with format.start, ends with
 * format.end and, its end mark included, is no longer than format.longestRecord. MeasureLog checks
 * the log's head and tail against these rules and gives the length of its whole records, which
 * NeedsRoom, NewestRecords and ReadTail take as whole. NewestRecords keeps the newest records that
 * fit in half of format.largestLog, and ReadTail counts every record and returns the last ones.
 */
#include "whole_records.h"

#include <algorithm>
#include <deque>

namespace sys {

namespace {

// ReadTail reads the log in pieces of this size, forwards and then backwards.
constexpr std::uint64_t kPiece = 64 * 1024;

// Compares only as many bytes as both hold, so a short cut record that matches the start so far
// passes, and so does an empty view.
bool BeginsLikeARecord(std::string_view bytes, std::string_view start)
{
    const std::size_t length = std::min(bytes.size(), start.size());
    return bytes.substr(0, length) == start.substr(0, length);
}

std::string NotALog(const std::string& path, const RecordLogFormat& format)
{
    return path + " does not read as a " + std::string(format.name) + "; it is left as it is";
}

} // namespace

LogExtent MeasureLog(const std::string& path, std::uint64_t size, const RecordLogFormat& format, const ReadAt& readAt)
{
    LogExtent extent;
    if (size == 0)
        return extent;
    std::string head;
    // Only the first start.size() bytes, or fewer in a smaller file, are read to check the log's
    // head.
    if (!readAt(0, static_cast<std::size_t>(std::min<std::uint64_t>(size, format.start.size())), head)) {
        extent.problem = path + " cannot be read";
        return extent;
    }
    // The last whole record and a cut one after it fit in this window, or the file is no log.
    const std::uint64_t window = std::min<std::uint64_t>(size, 2 * format.longestRecord + format.end.size());
    const std::uint64_t from = size - window;
    std::string bytes;
    if (!readAt(from, static_cast<std::size_t>(window), bytes)) {
        extent.problem = path + " cannot be read";
        return extent;
    }
    // The problem is set first so that each early return below reports the file as no log; it is
    // cleared only when the log passes.
    extent.problem = NotALog(path, format);
    if (!BeginsLikeARecord(head, format.start))
        return extent;
    const std::size_t lastEnd = bytes.rfind(format.end);
    if (lastEnd == std::string::npos) {
        // With no end mark at all, the file passes only as one cut record: all of it was read and
        // it is shorter than a record may be; whole stays 0.
        if (from == 0 && size < format.longestRecord) // one record, cut short
            extent.problem.clear();
        return extent;
    }
    const std::size_t cutAt = lastEnd + format.end.size();
    // What follows the last end mark is the cut record: it must be shorter than longestRecord and
    // begin as a record does; when nothing follows the mark, it is empty and passes.
    if (bytes.size() - cutAt >= format.longestRecord || !BeginsLikeARecord(std::string_view(bytes).substr(cutAt), format.start))
        return extent;
    // The end mark before the last one bounds the last whole record, so that it can be checked
    // against the format too.
    const std::size_t endBefore = lastEnd == 0 ? std::string::npos : bytes.rfind(format.end, lastEnd - 1);
    if (endBefore == std::string::npos && from != 0)
        return extent; // the last record is longer than any record
    const std::size_t recordAt = endBefore == std::string::npos ? 0 : endBefore + format.end.size();
    // Example: with the window at offset 0 and 2-byte end marks at 40 and 90, the last record runs
    // from 42 to 92, so its 50 bytes are checked against longestRecord and it must begin with
    // start.
    if (cutAt - recordAt > format.longestRecord || bytes.compare(recordAt, format.start.size(), format.start) != 0)
        return extent;
    extent.problem.clear();
    // whole counts from the file's start, so reading whole bytes from offset 0 reads only whole
    // records.
    extent.whole = from + cutAt;
    return extent;
}

bool NeedsRoom(std::uint64_t whole, std::uint64_t adding, const RecordLogFormat& format)
{
    // Example: with largestLog 1000, whole 900 and adding 150 give true.
    return whole + adding > format.largestLog;
}

std::optional<std::string> NewestRecords(std::uint64_t whole, std::uint64_t adding, const RecordLogFormat& format,
                                         const ReadAt& readAt)
{
    // Example: with largestLog 1000 and adding 100, room is 400; with whole 900 the records from
    // byte 500 on are kept, and the read starts end.size() bytes earlier so that the mark closing
    // the record before can be found.
    const std::uint64_t half = format.largestLog / 2;
    const std::uint64_t room = half > adding ? half - adding : 0;
    // The end mark just before the first record kept is read too.
    const std::uint64_t keepFrom = whole > room ? whole - room : 0;
    const std::uint64_t from = keepFrom > format.end.size() ? keepFrom - format.end.size() : 0;
    std::string bytes;
    if (!readAt(from, static_cast<std::size_t>(whole - from), bytes))
        return std::nullopt;
    // The whole log fits in the room, so all of it is kept.
    if (from == 0 && keepFrom == 0)
        return bytes;
    const std::size_t mark = bytes.find(format.end);
    // Everything up to and including the first end mark found is dropped, so the result starts at
    // a record; with no mark in the bytes read, nothing is kept.
    return mark == std::string::npos ? std::string() : bytes.substr(mark + format.end.size());
}

bool ReadTail(std::uint64_t whole, const RecordLogFormat& format, std::size_t count, const ReadAt& readAt, LogTail& tail)
{
    tail = {};
    // How many: every end mark, counted piece by piece from the start.
    const std::size_t overlap = format.end.size() - 1;
    std::string carried;
    for (std::uint64_t at = 0; at < whole;) {
        const std::size_t length = static_cast<std::size_t>(std::min(kPiece, whole - at));
        std::string piece;
        if (!readAt(at, length, piece))
            return false;
        const std::string bytes = carried + piece;
        for (std::size_t found = bytes.find(format.end); found != std::string::npos;
             found = bytes.find(format.end, found + format.end.size()))
            ++tail.total;
        carried = bytes.substr(bytes.size() - std::min(bytes.size(), overlap));
        at += length;
    }
    // Which: the last ones, from the end backwards.
    std::deque<std::string> last;
    std::string before; // read, not yet split: always ends with a whole record's end mark
    // Runs until count records are taken, or until everything up to whole is read and split.
    for (std::uint64_t at = whole; last.size() < count && (at > 0 || !before.empty());) {
        if (at > 0) {
            const std::uint64_t from = at > kPiece ? at - kPiece : 0;
            std::string piece;
            if (!readAt(from, static_cast<std::size_t>(at - from), piece))
                return false;
            before = piece + before;
            at = from;
        }
        while (last.size() < count && !before.empty()) {
            // The search starts before the end mark that closes the last record in before, so it
            // finds the mark that closes the record before that one.
            const std::size_t endBefore =
                before.size() > format.end.size() ? before.rfind(format.end, before.size() - format.end.size() - 1)
                                                  : std::string::npos;
            // At the start of the file, what is left is the first record, which begins at offset
            // 0.
            if (endBefore == std::string::npos && at > 0)
                break; // the record begins in a piece not read yet
            const std::size_t recordAt = endBefore == std::string::npos ? 0 : endBefore + format.end.size();
            last.push_front(before.substr(recordAt));
            // What remains ends with an end mark again, as the note on before requires.
            before.resize(recordAt);
        }
    }
    // Records come oldest first, and there are fewer than count when the log holds fewer.
    tail.records.assign(last.begin(), last.end());
    return true;
}

} // namespace sys
