#include "system/files.h"
#include "system/shared_file.h"

#include "own_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

// A file that may be emptied and rewritten: a plain file of this user's that no other
// name shares, so that no one else's file is overwritten through it.
int RefuseToEmpty(int fd)
{
    struct stat file {};
    if (::fstat(fd, &file) != 0)
        return errno;
    if (!S_ISREG(file.st_mode))
        return EINVAL;
    if (file.st_nlink == 0)
        return ENOENT; // removed by its last holder between the open and the lock
    if (file.st_nlink > 1)
        return EMLINK;
    return file.st_uid == ::geteuid() ? 0 : EPERM;
}

OpenResult OpenLockedOnce(const std::string& path, FileAccess access, FileCreation creation)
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

} // namespace

OpenResult OpenLocked(const std::string& path, FileAccess access, FileCreation creation)
{
    // A file removed while this open waited for it is made anew.
    OpenResult result = OpenLockedOnce(path, access, creation);
    for (int again = 0; again < 3 && creation == FileCreation::CreateOrEmpty && result.error == ENOENT; ++again)
        result = OpenLockedOnce(path, access, creation);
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
void RemoveStaleTemporaries(int folder, const std::string& fileName)
{
    UniqueFd listed(::dup(folder));
    if (!listed.IsOpen())
        return;
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::fdopendir(listed.Get()), ::closedir);
    if (!entries)
        return;
    listed.Release(); // the listing owns it now
    const std::string prefix = fileName + ".tmp";
    while (const dirent* entry = ::readdir(entries.get())) {
        const std::string name = entry->d_name;
        struct stat info {};
        if (name.rfind(prefix, 0) == 0 && ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            info.st_uid == ::geteuid())
            ::unlinkat(folder, name.c_str(), 0);
    }
}

// The contents of the file fileName of folder, never through a link: "" or why not.
std::string ReadOwnFile(int folder, const std::string& fileName, const std::string& path, std::string& contents,
                        mode_t& mode)
{
    const OwnReadable file = OpenRegularWithoutFollowing(folder, fileName, path);
    if (!file.fd.IsOpen())
        return file.problem;
    if ((file.info.st_mode & S_IWUSR) == 0)
        return path + " is write-protected";
    mode = file.info.st_mode & 07777;
    return ReadToEnd(file.fd.Get(), contents) ? "" : path + ": " + ErrorText(errno != 0 ? errno : EIO);
}

} // namespace

int ReplaceFileIn(int folder, const std::string& fileName, const std::string& contents, mode_t mode)
{
    // Every writer holds the lock, so whatever temporary file is there now is a killed one's.
    RemoveStaleTemporaries(folder, fileName);
    const std::string temporary = fileName + ".tmp";
    // A new file that has no name until it is whole: a writer killed before that leaves
    // nothing behind. Then it takes the name temporary, and at last the file's.
    UniqueFd fd(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    const bool unnamed = fd.IsOpen();
    if (!unnamed) // a file system without unnamed files
        fd = UniqueFd(::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
    if (!fd.IsOpen())
        return errno;
    int error = ::fchmod(fd.Get(), mode) == 0 ? 0 : errno;
    if (error == 0)
        error = WriteAll(fd.Get(), contents.data(), contents.size()).error;
    if (error == 0 && ::fsync(fd.Get()) != 0)
        error = errno;
    if (error == 0 && unnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd.Get());
        if (::linkat(AT_FDCWD, self.c_str(), folder, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0)
            error = errno;
    }
    if (const int closeError = fd.Close(); error == 0)
        error = closeError;
    if (error == 0 && ::renameat(folder, temporary.c_str(), folder, fileName.c_str()) != 0)
        error = errno;
    if (error != 0)
        ::unlinkat(folder, temporary.c_str(), 0);
    return error;
}

std::string UpdateFile(const std::string& path, const FileChange& change, const WaitClock& clock)
{
    const OwnFolder folder = OpenFolderOf(path, true);
    if (!folder.problem.empty())
        return folder.problem;
    const std::string lockName = folder.fileName + ".lock";
    const UniqueFd lock(::openat(folder.fd.Get(), lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    if (!lock.IsOpen())
        return path + ".lock: " + ErrorText(errno);
    if (const std::string foreign = ForeignFileProblem(lock.Get(), path + ".lock"); !foreign.empty())
        return foreign;
    if (!WaitForLock([&] { return ::flock(lock.Get(), LOCK_EX | LOCK_NB) == 0; }, clock))
        return "another program has held " + path + ".lock for " + std::to_string(kLockPatience.count()) + " s";

    mode_t mode = 0644;
    std::string contents;
    if (std::string problem = ReadOwnFile(folder.fd.Get(), folder.fileName, path, contents, mode); !problem.empty())
        return problem;
    const std::optional<std::string> updated = change(contents);
    if (!updated)
        return {};
    const int error = ReplaceFileIn(folder.fd.Get(), folder.fileName, *updated, mode);
    return error == 0 ? std::string() : path + ": " + ErrorText(error);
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

std::string ErrorText(int error) { return std::strerror(error); }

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
