/*
 * Opens the folder that holds a per-user file and checks it before the file is touched:
 * OpenFolderOf can first make missing folders as 0700, opens the last one without following a
 * link, and hands out its descriptor only when the owner test and IsSafeFolder both pass. The file
 * is then reached through that descriptor, read with OpenRegularWithoutFollowing or vetted with
 * ForeignFileProblem before a change.
 */
#include "own_folder.h"

#include "system/files.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace sys {

namespace {

// The user's private group: named after the user, with no other members.
bool IsPrivateGroup(gid_t group)
{
    // All three tests must hold: a group named after the user that lists another member, or that
    // is not the effective group, is treated as shared.
    const passwd* user = ::getpwuid(::geteuid());
    const std::string userName = user ? user->pw_name : "";
    const ::group* entry = ::getgrgid(group);
    return entry && group == ::getegid() && userName == entry->gr_name && (!entry->gr_mem || !entry->gr_mem[0]);
}

// The folders of folder that are missing, made for this user alone.
int MakeFolders(const std::filesystem::path& folder)
{
    std::filesystem::path made;
    // Builds the path part by part, so "a/b/c" checks a, then a/b, then a/b/c; existing folders
    // keep their mode, and EEXIST from a racing creator counts as made.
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

bool IsSafeFolder(const struct stat& folder)
{
    if (folder.st_uid != ::geteuid() && folder.st_uid != 0)
        return false;
    const bool othersWrite = (folder.st_mode & S_IWOTH) != 0 ||
                             ((folder.st_mode & S_IWGRP) != 0 && !IsPrivateGroup(folder.st_gid));
    // Sticky lets others add files but not rename or remove this user's, so root's 1777 passes
    // while 0777 fails.
    return !othersWrite || (folder.st_mode & S_ISVTX) != 0;
}

OwnFolder OpenFolderOf(const std::string& path, bool make)
{
    OwnFolder result;
    const std::filesystem::path file(path);
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    result.fileName = file.filename().string();
    if (make)
        if (const int error = MakeFolders(folder)) {
            result.problem = "its folder " + folder.string() + " cannot be made: " + ErrorText(error);
            return result;
        }
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &info) != 0) {
        struct stat link {};
        // Only an ENOTDIR whose path lstat shows to be a link is reported as a link; any other
        // failure gives the system's text.
        const bool isLink = errno == ENOTDIR && ::lstat(folder.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
        result.problem = "its folder " + folder.string() + (isLink ? " is a symbolic link" : ": " + ErrorText(errno));
        return result;
    }
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        result.problem = "its folder " + folder.string() + " belongs to another user";
    else if (!IsSafeFolder(info))
        result.problem = "other users can write to its folder " + folder.string();
    else
        result.fd = std::move(fd);
    return result;
}

OwnReadable OpenRegularWithoutFollowing(int folder, const std::string& name, const std::string& path)
{
    OwnReadable file;
    // O_NONBLOCK stops a FIFO at the name from holding the open until a writer appears; S_ISREG
    // then rejects it.
    file.fd = UniqueFd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.fd.IsOpen()) {
        // A missing file leaves fd closed and problem empty, meaning no file yet.
        if (errno != ENOENT)
            file.problem = path + (errno == ELOOP ? " is a symbolic link" : ": " + ErrorText(errno));
    } else if (::fstat(file.fd.Get(), &file.info) != 0) {
        file.problem = path + ": " + ErrorText(errno);
    } else if (!S_ISREG(file.info.st_mode)) {
        file.problem = path + " is not a regular file";
    }
    if (!file.problem.empty())
        file.fd.Reset();
    return file;
}

std::string ForeignFileProblem(int fd, const std::string& path)
{
    struct stat file {};
    if (::fstat(fd, &file) != 0)
        return path + ": " + ErrorText(errno);
    if (!S_ISREG(file.st_mode))
        return path + " is not a regular file";
    if (file.st_uid != ::geteuid())
        return path + " belongs to another user";
    // A count above one means the same data has another name, which a change here would alter too.
    if (file.st_nlink > 1)
        return path + " has a second name (a hard link)";
    return {};
}

} // namespace sys
