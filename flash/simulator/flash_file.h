#pragma once
// The file that holds a simulated Vandrel's flash: read and written at offsets, and
// synced, so that what was written before a sync is on disk before what comes after it,
// as a cut of the power would find it.

#include "system/unique_fd.h"

#include <cstdint>
#include <optional>
#include <string>

namespace flash {

class FlashFile {
public:
    // Opens the file at path, made empty when it is missing.
    static std::optional<FlashFile> Open(const std::string& path);

    std::uint64_t Size() const;
    // Makes the file at least size bytes long; false when it cannot grow.
    bool Extend(std::uint64_t size);
    bool WriteAt(const std::string& bytes, std::uint64_t at);
    // Up to size bytes at at: fewer only past the file's end.
    std::string ReadAt(std::size_t size, std::uint64_t at) const;
    bool Sync();

private:
    sys::UniqueFd m_fd;
};

} // namespace flash
