// Files with the system's share modes: an open that names no sharing is exclusive, and a
// file that another program holds open gives ERROR_SHARING_VIOLATION. Every error is the
// system's error code (GetLastError).

#include "system/files.h"

#include "handle_value.h"

#include <limits>

namespace sys {

namespace {

int LastError() { return static_cast<int>(::GetLastError()); }

constexpr DWORD kChunk = std::numeric_limits<DWORD>::max() / 2;

} // namespace

namespace {

// A file that may be emptied and rewritten: a plain file that no other name shares (a
// hard link), and not a link itself, so that no other file is overwritten through it.
int RefuseToEmpty(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info {};
    if (!::GetFileInformationByHandle(file, &info))
        return LastError();
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || info.nNumberOfLinks > 1)
        return ERROR_ACCESS_DENIED;
    return ::SetEndOfFile(file) ? 0 : LastError();
}

} // namespace

OpenResult OpenLocked(const std::string& path, FileAccess access, FileCreation creation)
{
    const DWORD rights = access == FileAccess::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    const bool create = creation == FileCreation::CreateOrEmpty;
    // A file to empty is opened as it is and emptied only once it has passed.
    HANDLE file = ::CreateFileA(path.c_str(), rights, 0, nullptr, create ? OPEN_ALWAYS : OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | (create ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
    OpenResult result;
    if (file == INVALID_HANDLE_VALUE) {
        result.error = LastError();
        return result;
    }
    result.fd = UniqueFd(DescriptorOf(file));
    if (create) {
        result.error = RefuseToEmpty(file);
        if (result.error != 0)
            result.fd.Reset();
    }
    return result;
}

IoResult ReadSome(int fd, void* buffer, std::size_t size)
{
    DWORD got = 0;
    const DWORD wanted = size < kChunk ? static_cast<DWORD>(size) : kChunk;
    if (!::ReadFile(HandleOf(fd), buffer, wanted, &got, nullptr)) {
        const int error = LastError();
        return {0, error == ERROR_BROKEN_PIPE ? 0 : error}; // a closed pipe reads as its end
    }
    return {got, 0};
}

IoResult WriteAll(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const std::size_t left = size - done;
        DWORD put = 0;
        if (!::WriteFile(HandleOf(fd), bytes + done, left < kChunk ? static_cast<DWORD>(left) : kChunk, &put, nullptr))
            return {done, LastError()};
        if (put == 0)
            return {done, ERROR_DISK_FULL};
        done += put;
    }
    return {done, 0};
}

int RemoveFile(const std::string& path) { return ::DeleteFileA(path.c_str()) ? 0 : LastError(); }

RegularFile OpenRegularFile(const std::string& path)
{
    // Folders open too (backup semantics), so that they can be told apart; pipes and
    // devices open without waiting, and their type says what they are.
    RegularFile file;
    HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        file.error = LastError();
        return file;
    }
    UniqueFd fd(DescriptorOf(handle));
    switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK: break;
    case FILE_TYPE_CHAR: file.type = FileType::Device; return file;
    case FILE_TYPE_PIPE: file.type = FileType::Fifo; return file;
    default: return file;
    }
    BY_HANDLE_FILE_INFORMATION info {};
    if (!::GetFileInformationByHandle(handle, &info)) {
        file.error = LastError();
        return file;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        file.type = FileType::Folder;
        return file;
    }
    file.type = FileType::Regular;
    file.size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    file.fd = std::move(fd);
    return file;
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

bool ReadWholeFile(const std::string& path, std::string& contents)
{
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const UniqueFd fd(DescriptorOf(file));
    return ReadToEnd(fd.Get(), contents);
}

} // namespace sys
