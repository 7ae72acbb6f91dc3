// The record log on Windows: writers keep apart by an exclusive lock of one byte far past
// any log's end, which no reader's read ever touches (a lock of the records themselves
// would keep readers out). The log and its folder are opened as they are, never through a
// reparse point (a symbolic link or a junction), which is refused. Room is made by writing
// the newest records into a new file that takes the log's name; a writer that waited for
// the old file's lock finds that out and opens the new one.

#include "system/record_log.h"

#include "handle_value.h"
#include "log_file_rules.h"
#include "system/files.h"
#include "system/unique_fd.h"
#include "whole_records.h"

#include <filesystem>

namespace sys {

namespace {

// The low and high halves of the lock byte's offset. No log grows that far, so the lock never
// overlaps the bytes a reader reads.
constexpr DWORD kLockOffsetLow = 0xFFFFFFFE;
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;
// FILE_SHARE_DELETE lets Replace rename a new file over the log while other writers and readers
// still hold it open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Reads GetLastError, so it must come right after the failing call, before any other Windows call.
std::string Failed(const std::string& path) { return path + ": " + ErrorText(static_cast<int>(::GetLastError())); }

// The folders of path that are missing, made with the rights of their parents (below the
// user's local application data: the user's alone).
std::string MakeFolders(const std::filesystem::path& folder)
{
    // Builds the path up one part at a time from its root, so each missing folder is made after
    // its parent. ERROR_ALREADY_EXISTS is accepted because another process may have made the
    // folder in between.
    std::filesystem::path made;
    for (const auto& part : folder) {
        made /= part;
        const DWORD attributes = ::GetFileAttributesA(made.string().c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            continue;
        if (!::CreateDirectoryA(made.string().c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
            return "its folder " + made.string() + " cannot be made: " + ErrorText(static_cast<int>(::GetLastError()));
    }
    return {};
}

// The file or folder at path itself, a reparse point included.
UniqueFd OpenItself(const std::string& path, DWORD access, DWORD creation, DWORD flags = 0)
{
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target, so the checks that
    // follow see FILE_ATTRIBUTE_REPARSE_POINT. An access of 0 opens only for reading attributes.
    return UniqueFd(DescriptorOf(::CreateFileA(path.c_str(), access, kShareAll, nullptr, creation,
                                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | flags, nullptr)));
}

std::string FolderProblem(const std::filesystem::path& folder)
{
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileA open a folder at all.
    const UniqueFd opened = OpenItself(folder.string(), 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    BY_HANDLE_FILE_INFORMATION info {};
    if (!opened.IsOpen() || !::GetFileInformationByHandle(HandleOf(opened.Get()), &info))
        return "its folder " + Failed(folder.string());
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return "its folder " + folder.string() + " is a link";
    return {};
}

std::string FileProblem(HANDLE file, const std::string& path, BY_HANDLE_FILE_INFORMATION& info)
{
    // Fills info for the caller as well, which AppendRecord keeps to compare with the file the
    // name points to later.
    return ::GetFileInformationByHandle(file, &info) ? LogFileProblem(info, path) : Failed(path);
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b)
{
    // The volume serial and the file index name the file itself, whatever path reaches it, so a
    // file renamed over the log compares unequal.
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

bool MoveTo(HANDLE file, std::uint64_t offset)
{
    LARGE_INTEGER at {};
    at.QuadPart = static_cast<LONGLONG>(offset);
    return ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != FALSE;
}

ReadAt ReaderOf(const UniqueFd& log)
{
    // Captures log by reference, so the ReadAt must not outlive it. Each call seeks first, then
    // reads until count bytes have arrived; a read of 0 bytes before that (the file is shorter)
    // gives false.
    return [&log](std::uint64_t offset, std::size_t count, std::string& bytes) {
        bytes.resize(count);
        if (!MoveTo(HandleOf(log.Get()), offset))
            return false;
        std::size_t done = 0;
        while (done < count) {
            const IoResult got = ReadSome(log.Get(), bytes.data() + done, count - done);
            if (got.error != 0 || got.bytes == 0)
                return false;
            done += got.bytes;
        }
        return true;
    };
}

// The writers' lock, held for as long as the object lives.
class WriterLock {
public:
    WriterLock(HANDLE file, const WaitClock& clock) : m_file(file)
    {
        m_at.Offset = kLockOffsetLow;
        m_at.OffsetHigh = kLockOffsetHigh;
        // m_held stays false when WaitForLock gives up on the fail-immediately attempt.
        m_held = WaitForLock(
            [this] {
                return ::LockFileEx(m_file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &m_at) != FALSE;
            },
            clock);
    }
    // The handle is not owned here: it must still be open when the lock is released, which the
    // order of declarations in AppendRecord ensures.
    ~WriterLock()
    {
        if (m_held)
            ::UnlockFileEx(m_file, 0, 1, 0, &m_at);
    }
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    bool Held() const { return m_held; }

private:
    HANDLE m_file;
    OVERLAPPED m_at {};
    bool m_held = false;
};

// The newest records into a new file that then takes the log's name.
std::string Replace(const std::string& path, const std::string& contents)
{
    // The temporary sits beside the log, so MoveFileExA renames within one folder.
    const std::string temporary = path + ".tmp";
    {
        // The block closes the new file before MoveFileExA, because a file opened with no sharing
        // cannot be moved while it is held.
        const UniqueFd fresh(DescriptorOf(::CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                        FILE_ATTRIBUTE_NORMAL, nullptr)));
        if (!fresh.IsOpen())
            return Failed(temporary);
        if (const IoResult written = WriteAll(fresh.Get(), contents.data(), contents.size()); written.error != 0) {
            ::DeleteFileA(temporary.c_str());
            return temporary + ": " + ErrorText(written.error);
        }
    }
    // MOVEFILE_WRITE_THROUGH returns only once the move is on disk. Writers still holding the old
    // file see the change through SameFile.
    if (!::MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // The error text is taken before DeleteFileA can change the last error.
        const std::string problem = Failed(path);
        ::DeleteFileA(temporary.c_str());
        return problem;
    }
    return {};
}

std::string AppendLocked(const UniqueFd& log, const std::string& path, const std::string& record,
                         const RecordLogFormat& format)
{
    HANDLE file = HandleOf(log.Get());
    LARGE_INTEGER size {};
    // The size is taken under the writers' lock, so no other writer can change it until this
    // append is done.
    if (!::GetFileSizeEx(file, &size))
        return Failed(path);
    const ReadAt readAt = ReaderOf(log);
    // extent.whole is where the next record goes; any bytes past it are cut off before the write.
    const LogExtent extent = MeasureLog(path, static_cast<std::uint64_t>(size.QuadPart), format, readAt);
    if (!extent.problem.empty())
        return extent.problem;
    // When the log is full, the kept records and the new one go into a fresh file instead of being
    // appended.
    if (NeedsRoom(extent.whole, record.size(), format)) {
        const std::optional<std::string> kept = NewestRecords(extent.whole, record.size(), format, readAt);
        return kept ? Replace(path, *kept + record) : path + " cannot be read";
    }
    if (!MoveTo(file, extent.whole) || !::SetEndOfFile(file))
        return Failed(path);
    const IoResult written = WriteAll(log.Get(), record.data(), record.size());
    if (written.error != 0) {
        // A failed write is cut back to extent.whole. If that cut fails too, it is ignored, and
        // the write error is the one reported.
        if (MoveTo(file, extent.whole)) // no part of this one stays
            ::SetEndOfFile(file);
        return path + ": " + ErrorText(written.error);
    }
    return {};
}

} // namespace

// Checked in order: a link, then a folder, then a second name. A hard-linked regular file gives
// only the last message.
std::string LogFileProblem(const BY_HANDLE_FILE_INFORMATION& info, const std::string& path)
{
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return path + " is a link";
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return path + " is not a regular file";
    if (info.nNumberOfLinks > 1)
        return path + " has a second name (a hard link)";
    return {};
}

std::string AppendRecord(const std::string& path, const std::string& record, const RecordLogFormat& format,
                         const WaitClock& clock)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has no parent, so the current folder is used with no checks.
    if (!folder.empty()) {
        if (std::string problem = MakeFolders(folder); !problem.empty())
            return problem;
        if (std::string problem = FolderProblem(folder); !problem.empty())
            return problem;
    }
    // Eight tries are allowed in case other writers keep replacing the file between opening it and
    // locking it.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // OPEN_ALWAYS creates the log when it is missing.
        const UniqueFd log = OpenItself(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
        if (!log.IsOpen())
            return Failed(path);
        BY_HANDLE_FILE_INFORMATION opened {};
        if (std::string problem = FileProblem(HandleOf(log.Get()), path, opened); !problem.empty())
            return problem;
        const WriterLock lock(HandleOf(log.Get()), clock);
        if (!lock.Held())
            return "another program has held the lock of " + path + " for " + std::to_string(kLockPatience.count()) + " s";
        // Reopened by name once the lock is held. If another writer replaced the log while this
        // one waited, the name now leads to a different file, and the loop opens it; an open that
        // fails also leads to another try.
        const UniqueFd named = OpenItself(path, 0, OPEN_EXISTING);
        BY_HANDLE_FILE_INFORMATION now {};
        if (named.IsOpen() && ::GetFileInformationByHandle(HandleOf(named.Get()), &now) && SameFile(opened, now))
            return AppendLocked(log, path, record, format);
    }
    return path + " kept being replaced by other writers";
}

std::string ReadLastRecords(const std::string& path, const RecordLogFormat& format, std::size_t count, LogTail& tail)
{
    // Cleared first, so every failure leaves an empty tail.
    tail = {};
    const UniqueFd log = OpenItself(path, GENERIC_READ, OPEN_EXISTING);
    if (!log.IsOpen()) {
        const DWORD error = ::GetLastError();
        // A missing log or folder is no error: an empty tail and an empty string.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? "" : path + ": " + ErrorText(static_cast<int>(error));
    }
    BY_HANDLE_FILE_INFORMATION info {};
    LARGE_INTEGER size {};
    // A file with a second name is still read. Any other problem is returned, a failed query
    // included, since that leaves nNumberOfLinks at zero.
    if (std::string problem = FileProblem(HandleOf(log.Get()), path, info); !problem.empty() && info.nNumberOfLinks <= 1)
        return problem;
    if (!::GetFileSizeEx(HandleOf(log.Get()), &size))
        return Failed(path);
    const ReadAt readAt = ReaderOf(log);
    const LogExtent extent = MeasureLog(path, static_cast<std::uint64_t>(size.QuadPart), format, readAt);
    if (!extent.problem.empty())
        return extent.problem;
    return ReadTail(extent.whole, format, count, readAt, tail) ? "" : path + " cannot be read";
}

} // namespace sys
