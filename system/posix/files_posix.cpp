#include "system/files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

// The user's private group: named after the user, with no other members.
bool IsPrivateGroup(gid_t group)
{
    const passwd* user = ::getpwuid(::geteuid());
    const std::string userName = user ? user->pw_name : "";
    const ::group* entry = ::getgrgid(group);
    return entry && group == ::getegid() && userName == entry->gr_name && (!entry->gr_mem || !entry->gr_mem[0]);
}

// A folder in which nobody but this user (and root) can replace a file of this user's:
// owned by one of them, and writable by no one else unless sticky.
bool IsSafeFolder(const struct stat& folder)
{
    if (folder.st_uid != ::geteuid() && folder.st_uid != 0)
        return false;
    const bool othersWrite = (folder.st_mode & S_IWOTH) != 0 ||
                             ((folder.st_mode & S_IWGRP) != 0 && !IsPrivateGroup(folder.st_gid));
    return !othersWrite || (folder.st_mode & S_ISVTX) != 0;
}

// A file that may be emptied and rewritten: a plain file of this user's that no other
// name shares, so that no one else's file is overwritten through it.
int RefuseToEmpty(int fd)
{
    struct stat file {};
    if (::fstat(fd, &file) != 0)
        return errno;
    if (!S_ISREG(file.st_mode))
        return EINVAL;
    if (file.st_nlink > 1)
        return EMLINK;
    return file.st_uid == ::geteuid() ? 0 : EPERM;
}

} // namespace

OpenResult OpenLocked(const std::string& path, FileAccess access, FileCreation creation)
{
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    flags |= access == FileAccess::Read ? O_RDONLY : O_RDWR;
    const bool create = creation == FileCreation::CreateOrEmpty;
    OpenResult result;
    UniqueFd folder;
    if (create) {
        flags |= O_CREAT | O_NOFOLLOW;
        const std::string parent = std::filesystem::path(path).parent_path().string();
        folder = UniqueFd(::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat info {};
        if (!folder.IsOpen() || ::fstat(folder.Get(), &info) != 0) {
            result.error = errno;
            return result;
        }
        if (!IsSafeFolder(info)) {
            result.error = EACCES;
            return result;
        }
    }
    const std::string name = create ? std::filesystem::path(path).filename().string() : path;
    result.fd = UniqueFd(::openat(create ? folder.Get() : AT_FDCWD, name.c_str(), flags, 0666));
    if (!result.fd.IsOpen()) {
        result.error = errno; // ELOOP: a symbolic link stands at the path
        return result;
    }
    if (::flock(result.fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        result.error = errno == EWOULDBLOCK ? EBUSY : errno;
        result.fd.Reset();
        return result;
    }
    if (create) {
        result.error = RefuseToEmpty(result.fd.Get());
        if (result.error == 0 && ::ftruncate(result.fd.Get(), 0) != 0)
            result.error = errno;
        if (result.error != 0)
            result.fd.Reset();
    }
    return result;
}

IoResult ReadSome(int fd, void* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0)
            return {static_cast<std::size_t>(got), 0};
        if (errno == EAGAIN)
            return {0, 0}; // a pipe with nothing in it reads as empty
        if (errno != EINTR)
            return {0, errno};
    }
}

IoResult WriteAll(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, bytes + done, size - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return {done, errno};
        }
        if (put == 0)
            return {done, ENOSPC};
        done += static_cast<std::size_t>(put);
    }
    return {done, 0};
}

int RemoveFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

namespace {

// A stale temporary file of an earlier writer, left when it was killed; only the user's own.
void RemoveStaleTemporaries(const std::filesystem::path& path)
{
    std::error_code error;
    const std::string prefix = path.filename().string() + ".tmp";
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        struct stat info {};
        if (name.rfind(prefix, 0) == 0 && ::lstat(entry.path().c_str(), &info) == 0 && info.st_uid == ::geteuid())
            ::unlink(entry.path().c_str());
    }
}

// Writes contents into a new file that has no name until it is whole: a writer killed
// before that leaves nothing behind. Then it takes the name temporary.
int WriteUnnamedThenLink(const std::string& directory, const std::string& temporary, const std::string& contents,
                         mode_t mode)
{
    UniqueFd fd(::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    const bool unnamed = fd.IsOpen();
    if (!unnamed) // a file system without unnamed files
        fd = UniqueFd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
    if (!fd.IsOpen())
        return errno;
    int error = ::fchmod(fd.Get(), mode) == 0 ? 0 : errno;
    if (error == 0)
        error = WriteAll(fd.Get(), contents.data(), contents.size()).error;
    if (error == 0 && ::fsync(fd.Get()) != 0)
        error = errno;
    if (error == 0 && unnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd.Get());
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0)
            error = errno;
    }
    if (const int closeError = fd.Close(); error == 0)
        error = closeError;
    return error;
}

} // namespace

int UpdateFile(const std::string& path, const FileChange& change)
{
    UniqueFd lock(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock.IsOpen())
        return errno;
    while (::flock(lock.Get(), LOCK_EX) != 0)
        if (errno != EINTR)
            return errno;

    mode_t mode = 0644;
    std::string contents;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode))
            return EISDIR;
        if ((existing.st_mode & S_IWUSR) == 0)
            return EACCES;
        mode = existing.st_mode & 07777;
        if (!ReadWholeFile(path, contents))
            return EIO;
    } else if (errno != ENOENT) {
        return errno;
    }
    const std::optional<std::string> updated = change(contents);
    if (!updated)
        return 0;

    // Every writer holds the lock, so whatever temporary file is there now is a killed one's.
    RemoveStaleTemporaries(path);
    const std::string temporary = path + ".tmp";
    const std::string directory = std::filesystem::path(path).parent_path().string();
    int error = WriteUnnamedThenLink(directory.empty() ? "." : directory, temporary, *updated, mode);
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temporary.c_str());
    return error;
}

namespace {

FileType TypeOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileType::Regular;
    if (S_ISDIR(mode))
        return FileType::Folder;
    if (S_ISFIFO(mode))
        return FileType::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileType::Device;
    if (S_ISSOCK(mode))
        return FileType::Socket;
    return FileType::Other;
}

} // namespace

RegularFile OpenRegularFile(const std::string& path)
{
    // Not blocking, so that a FIFO without a writer opens at once; what it is is asked of
    // the open descriptor, so nothing can be swapped in between.
    RegularFile file;
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat info {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &info) != 0) {
        file.error = errno;
        if (file.error == ENXIO) { // a socket, or a device with nothing behind it
            if (::stat(path.c_str(), &info) == 0)
                file.type = TypeOf(info.st_mode);
        }
        return file;
    }
    file.type = TypeOf(info.st_mode);
    if (file.type != FileType::Regular)
        return file;
    // Reads of a regular file never wait; they go on as usual from here.
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        file.error = errno;
        return file;
    }
    file.size = static_cast<unsigned long long>(info.st_size);
    file.fd = std::move(fd);
    return file;
}

bool ReadWholeFile(const std::string& path, std::string& contents)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.IsOpen())
        return false;
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return ReadToEnd(fd.Get(), contents);
}

} // namespace sys
