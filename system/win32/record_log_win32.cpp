// The record log on Windows: writers keep apart by an exclusive lock of one byte far past
// any log's end, which no reader's read ever touches (a lock of the records themselves
// would keep readers out).

#include "system/record_log.h"

#include "handle_value.h"
#include "system/files.h"
#include "system/unique_fd.h"
#include "whole_records.h"

#include <filesystem>

namespace sys {

namespace {

constexpr DWORD kLockOffsetLow = 0xFFFFFFFE;
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

int LastError() { return static_cast<int>(::GetLastError()); }

// The folders of path that are missing, made with the rights of their parents (below the
// user's local application data: the user's alone).
int MakeFolders(const std::filesystem::path& folder)
{
    std::filesystem::path made;
    for (const auto& part : folder) {
        made /= part;
        const DWORD attributes = ::GetFileAttributesA(made.string().c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            continue;
        if (!::CreateDirectoryA(made.string().c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
            return LastError();
    }
    return 0;
}

// Opened shared with every other reader and writer.
UniqueFd OpenShared(const std::string& path, DWORD access, DWORD creation)
{
    return UniqueFd(DescriptorOf(::CreateFileA(path.c_str(), access,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               creation, FILE_ATTRIBUTE_NORMAL, nullptr)));
}

bool MoveTo(HANDLE file, std::uint64_t offset)
{
    LARGE_INTEGER at {};
    at.QuadPart = static_cast<LONGLONG>(offset);
    return ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != FALSE;
}

// The writers' lock, held for as long as the object lives.
class WriterLock {
public:
    explicit WriterLock(HANDLE file) : m_file(file)
    {
        m_at.Offset = kLockOffsetLow;
        m_at.OffsetHigh = kLockOffsetHigh;
        m_held = ::LockFileEx(m_file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &m_at) != FALSE;
    }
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

} // namespace

int AppendRecord(const std::string& path, const std::string& record, std::string_view endMark)
{
    if (const std::filesystem::path folder = std::filesystem::path(path).parent_path(); !folder.empty())
        if (const int error = MakeFolders(folder))
            return error;
    const UniqueFd log = OpenShared(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    if (!log.IsOpen())
        return LastError();
    HANDLE file = HandleOf(log.Get());
    const WriterLock lock(file);
    LARGE_INTEGER size {};
    if (!lock.Held() || !::GetFileSizeEx(file, &size))
        return LastError();
    const std::optional<std::uint64_t> whole =
        WholeRecordsLength(static_cast<std::uint64_t>(size.QuadPart), endMark,
                           [&](std::uint64_t offset, std::size_t count, std::string& bytes) {
                               bytes.resize(count);
                               if (!MoveTo(file, offset))
                                   return false;
                               std::size_t done = 0;
                               while (done < count) {
                                   const IoResult got = ReadSome(log.Get(), bytes.data() + done, count - done);
                                   if (got.error != 0 || got.bytes == 0)
                                       return false;
                                   done += got.bytes;
                               }
                               return true;
                           });
    if (!whole)
        return ::GetLastError() != 0 ? LastError() : ERROR_READ_FAULT;
    if (!MoveTo(file, *whole) || !::SetEndOfFile(file))
        return LastError();
    const IoResult written = WriteAll(log.Get(), record.data(), record.size());
    if (written.error != 0) {
        if (MoveTo(file, *whole)) // no part of this one stays
            ::SetEndOfFile(file);
        return written.error;
    }
    return 0;
}

int ReadRecords(const std::string& path, std::string& records, std::string_view endMark)
{
    records.clear();
    const UniqueFd log = OpenShared(path, GENERIC_READ, OPEN_EXISTING);
    if (!log.IsOpen()) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : static_cast<int>(error);
    }
    if (!ReadToEnd(log.Get(), records)) {
        const int error = LastError();
        records.clear();
        return error != 0 ? error : ERROR_READ_FAULT;
    }
    records.resize(WholeRecordsLength(records, endMark));
    return 0;
}

std::string ErrorText(int error)
{
    char text[512] = {};
    const DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                          static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
    std::string said(text, length);
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == ' ' || said.back() == '.'))
        said.pop_back();
    return said.empty() ? "system error " + std::to_string(error) : said;
}

} // namespace sys
