// The record log on POSIX systems: an flock of the log itself keeps writers apart, and
// the log is opened for appending, so a record always lands at its end. Room is made by
// writing the newest records into a new file that takes the log's name; a writer that
// waited for the old file's lock finds that out and opens the new one.

#include "system/record_log.h"

#include "own_folder.h"
#include "system/files.h"
#include "system/unique_fd.h"
#include "whole_records.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

ReadAt ReaderOf(int fd)
{
    return [fd](std::uint64_t offset, std::size_t size, std::string& bytes) {
        bytes.resize(size);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t got = ::pread(fd, bytes.data() + done, size - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    };
}

// Whether fd is still the file that the name stands for in folder.
bool StillNamed(int fd, int folder, const std::string& fileName)
{
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::fstatat(folder, fileName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Appends to the log that fd holds locked.
std::string AppendLocked(const UniqueFd& log, const OwnFolder& folder, const std::string& path, const std::string& record,
                         const RecordLogFormat& format)
{
    struct stat info {};
    if (::fstat(log.Get(), &info) != 0)
        return path + ": " + ErrorText(errno);
    const ReadAt readAt = ReaderOf(log.Get());
    const LogExtent extent = MeasureLog(path, static_cast<std::uint64_t>(info.st_size), format, readAt);
    if (!extent.problem.empty())
        return extent.problem;
    if (NeedsRoom(extent.whole, record.size(), format)) {
        const std::optional<std::string> kept = NewestRecords(extent.whole, record.size(), format, readAt);
        if (!kept)
            return path + " cannot be read";
        const int error = ReplaceFileIn(folder.fd.Get(), folder.fileName, *kept + record, 0600);
        return error == 0 ? std::string() : path + ": " + ErrorText(error);
    }
    const auto whole = static_cast<off_t>(extent.whole);
    if (whole < info.st_size && ::ftruncate(log.Get(), whole) != 0)
        return path + ": " + ErrorText(errno);
    const IoResult written = WriteAll(log.Get(), record.data(), record.size());
    if (written.error != 0) {
        (void)!::ftruncate(log.Get(), whole); // no part of this one stays
        return path + ": " + ErrorText(written.error);
    }
    return {};
}

} // namespace

std::string AppendRecord(const std::string& path, const std::string& record, const RecordLogFormat& format,
                         const WaitClock& clock)
{
    const OwnFolder folder = OpenFolderOf(path, true);
    if (!folder.problem.empty())
        return folder.problem;
    // A writer that made room replaced the file while this one waited for its lock: again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const UniqueFd log(::openat(folder.fd.Get(), folder.fileName.c_str(),
                                    O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600));
        if (!log.IsOpen())
            return path + (errno == ELOOP ? " is a symbolic link" : ": " + ErrorText(errno));
        if (std::string foreign = ForeignFileProblem(log.Get(), path); !foreign.empty())
            return foreign;
        if (!WaitForLock([&] { return ::flock(log.Get(), LOCK_EX | LOCK_NB) == 0; }, clock))
            return "another program has held the lock of " + path + " for " + std::to_string(kLockPatience.count()) + " s";
        if (StillNamed(log.Get(), folder.fd.Get(), folder.fileName))
            return AppendLocked(log, folder, path, record, format);
    }
    return path + " kept being replaced by other writers";
}

std::string ReadLastRecords(const std::string& path, const RecordLogFormat& format, std::size_t count, LogTail& tail)
{
    tail = {};
    const OwnReadable log = OpenRegularWithoutFollowing(AT_FDCWD, path, path);
    if (!log.fd.IsOpen())
        return log.problem; // "" when there is no log yet
    const ReadAt readAt = ReaderOf(log.fd.Get());
    const LogExtent extent = MeasureLog(path, static_cast<std::uint64_t>(log.info.st_size), format, readAt);
    if (!extent.problem.empty())
        return extent.problem;
    return ReadTail(extent.whole, format, count, readAt, tail) ? "" : path + " cannot be read";
}

} // namespace sys
