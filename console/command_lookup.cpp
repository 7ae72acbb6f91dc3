/*
 * Looks up a command name in an ordered list of places, trying each spelling of the name in every
 * place and stopping at the first executable regular file. Places builds the list from the name
 * and PATH and marks the places that count as the current directory. A file found in a marked
 * place is also put through the owner and mode test before it is reported as found.
 */
#include "command_lookup.h"

#include <cctype>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool IsExecutableFile(const fs::path& candidate)
{
    std::error_code error;
    // Symbolic links are followed, any file system error counts as no file, and access checks
    // execute permission for the real user.
    return fs::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0;
}

bool IsTrusted(const fs::path& candidate)
{
    struct stat status {};
    // stat follows symbolic links, so the owner and mode tested are those of the link's target.
    return ::stat(candidate.c_str(), &status) == 0 && IsTrustedInCurrentDirectory(status.st_uid, status.st_mode, ::geteuid());
}

std::vector<std::string> Spellings(const std::string& name)
{
    std::vector<std::string> spellings{name};
    // A name of four characters or fewer keeps only itself, so ".exe" alone is never shortened.
    // Example: "tool.EXE" gives "tool.EXE", then "tool".
    if (name.size() > 4) {
        std::string extension = name.substr(name.size() - 4);
        for (char& ch : extension)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (extension == ".exe")
            spellings.push_back(name.substr(0, name.size() - 4));
    }
    return spellings;
}

struct Place {
    fs::path directory;
    bool checked; // the current directory, under whatever name
};

std::vector<Place> Places(const std::string& name, const std::string& currentDirectory, const std::string& path)
{
    // A name with a slash is not looked up along PATH. An absolute one is used as it is, because
    // appending it to an empty path yields it unchanged. A relative one is resolved against the
    // current directory only.
    if (name.find('/') != std::string::npos) {
        if (fs::path(name).is_absolute())
            return {{fs::path(), false}};
        return {{fs::path(currentDirectory), true}};
    }
    std::vector<Place> places{{fs::path(currentDirectory), true}};
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        // Empty entries, as in "a::b" or a trailing colon, are skipped rather than read as the
        // current directory.
        if (end > start) {
            const fs::path directory = path.substr(start, end - start);
            std::error_code error;
            // A relative entry resolves against the current directory. An absolute entry that
            // names it under another spelling is caught by equivalent, which yields false on any
            // error.
            places.push_back({directory, directory.is_relative() || fs::equivalent(directory, currentDirectory, error)});
        }
        start = end + 1;
    }
    return places;
}

} // namespace

bool IsTrustedInCurrentDirectory(uid_t owner, mode_t mode, uid_t user)
{
    // Example: mode 0755 owned by the user passes, while 0775 fails because of the group write
    // bit.
    return (owner == user || owner == 0) && (mode & (S_IWGRP | S_IWOTH)) == 0;
}

FoundCommand FindCommand(const std::string& name, const std::string& currentDirectory, const std::string& path)
{
    if (name.empty())
        return {FoundCommand::Result::NotFound, {}};
    for (const Place& place : Places(name, currentDirectory, path))
        for (const std::string& spelling : Spellings(name))
            if (const fs::path candidate = place.directory / spelling; IsExecutableFile(candidate)) {
                // The first executable match ends the search even when it fails the test, so the
                // search never goes on along PATH past an untrusted file.
                if (place.checked && !IsTrusted(candidate))
                    return {FoundCommand::Result::Untrusted, candidate.string()};
                return {FoundCommand::Result::Found, candidate.string()};
            }
    return {FoundCommand::Result::NotFound, {}};
}
