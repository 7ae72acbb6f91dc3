// The record log on POSIX systems: an flock of the log itself keeps writers apart, and
// the log is opened for appending, so a record always lands at its end.

#include "system/record_log.h"

#include "system/files.h"
#include "system/unique_fd.h"
#include "whole_records.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

// The folders of path that are missing, made for this user alone.
int MakeFolders(const std::filesystem::path& folder)
{
    std::filesystem::path made;
    for (const auto& part : folder) {
        made /= part;
        struct stat info {};
        if (::stat(made.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}

} // namespace

int AppendRecord(const std::string& path, const std::string& record, std::string_view endMark)
{
    if (const std::filesystem::path folder = std::filesystem::path(path).parent_path(); !folder.empty())
        if (const int error = MakeFolders(folder))
            return error;
    const UniqueFd log(::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0600));
    if (!log.IsOpen())
        return errno;
    while (::flock(log.Get(), LOCK_EX) != 0)
        if (errno != EINTR)
            return errno;
    struct stat info {};
    if (::fstat(log.Get(), &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return EINVAL;
    errno = 0;
    const std::optional<std::uint64_t> whole =
        WholeRecordsLength(static_cast<std::uint64_t>(info.st_size), endMark, [&](std::uint64_t offset, std::size_t size, std::string& bytes) {
            bytes.resize(size);
            std::size_t done = 0;
            while (done < size) {
                const ssize_t got = ::pread(log.Get(), bytes.data() + done, size - done, static_cast<off_t>(offset + done));
                if (got <= 0)
                    return false;
                done += static_cast<std::size_t>(got);
            }
            return true;
        });
    if (!whole)
        return errno != 0 ? errno : EIO;
    if (*whole < static_cast<std::uint64_t>(info.st_size) && ::ftruncate(log.Get(), static_cast<off_t>(*whole)) != 0)
        return errno;
    const IoResult written = WriteAll(log.Get(), record.data(), record.size());
    if (written.error != 0) {
        (void)!::ftruncate(log.Get(), static_cast<off_t>(*whole)); // no part of this one stays
        return written.error;
    }
    return 0;
}

int ReadRecords(const std::string& path, std::string& records, std::string_view endMark)
{
    records.clear();
    errno = 0;
    if (!ReadWholeFile(path, records)) {
        const int error = errno != 0 ? errno : EINVAL;
        records.clear();
        return error == ENOENT ? 0 : error;
    }
    records.resize(WholeRecordsLength(records, endMark));
    return 0;
}

std::string ErrorText(int error) { return std::strerror(error); }

} // namespace sys
