#include "system/record_log.h"

#include "whole_records.h"

namespace sys {

std::size_t WholeRecordsLength(std::string_view contents, std::string_view endMark)
{
    const std::size_t at = contents.rfind(endMark);
    return at == std::string_view::npos ? 0 : at + endMark.size();
}

std::optional<std::uint64_t> WholeRecordsLength(std::uint64_t fileSize, std::string_view endMark, const ReadAt& readAt)
{
    // A cut record is short: the last piece of the log nearly always holds the last mark.
    constexpr std::uint64_t kPiece = 64 * 1024;
    const std::size_t overlap = endMark.empty() ? 0 : endMark.size() - 1;
    std::string after; // the first bytes of the piece looked at before, for a mark across the border
    for (std::uint64_t end = fileSize; end > 0;) {
        const std::uint64_t start = end > kPiece ? end - kPiece : 0;
        std::string bytes;
        if (!readAt(start, static_cast<std::size_t>(end - start), bytes) || bytes.size() != end - start)
            return std::nullopt;
        std::string next = bytes.substr(0, overlap);
        bytes += after;
        if (const std::size_t at = bytes.rfind(endMark); at != std::string::npos)
            return start + at + endMark.size();
        after = std::move(next);
        end = start;
    }
    return 0;
}

} // namespace sys
