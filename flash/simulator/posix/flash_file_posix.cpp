/*
 * Keeps the simulated flash in an ordinary file, made with mode 0644 when absent, and reads and
 * writes it at absolute offsets with pread and pwrite, so no shared file position has to be kept
 * in step between calls.
 */
#include "flash_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace flash {

std::optional<FlashFile> FlashFile::Open(const std::string& path)
{
    FlashFile file;
    file.m_fd = sys::UniqueFd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!file.m_fd.IsOpen())
        return std::nullopt;
    return file;
}

std::uint64_t FlashFile::Size() const
{
    struct stat info {};
    return ::fstat(m_fd.Get(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

bool FlashFile::Extend(std::uint64_t size)
{
    // Only grows the file: one already at least size long is left as it is and never cut.
    return Size() >= size || ::ftruncate(m_fd.Get(), static_cast<off_t>(size)) == 0;
}

bool FlashFile::WriteAt(const std::string& bytes, std::uint64_t at)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::pwrite(m_fd.Get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

std::string FlashFile::ReadAt(std::size_t size, std::uint64_t at) const
{
    std::string bytes(size, '\0');
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(m_fd.Get(), bytes.data() + done, size - done, static_cast<off_t>(at + done));
        // Stops at end of file or on an error, and the result is then shorter than size.
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

bool FlashFile::Sync() { return ::fsync(m_fd.Get()) == 0; }

} // namespace flash
