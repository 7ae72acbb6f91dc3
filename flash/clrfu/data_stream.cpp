/*
 * Cuts a payload into chunks of kDataChunk bytes on demand: straight slices, or the output of one
 * Deflater fed 16 KiB at a time until at least a chunk is pending. The payload is held by
 * reference, so it must outlive the stream.
 */
#include "data_stream.h"

#include <algorithm>

namespace flash {

namespace {

// Input per deflate call: small enough that a chunk is never long in coming.
constexpr std::size_t kPackPiece = 16 * 1024;

} // namespace

DataStream::DataStream(const std::string& payload, Encoding encoding) : m_payload(payload), m_encoding(encoding)
{
    if (encoding == Encoding::Deflate)
        m_deflater.emplace();
}

std::optional<std::string> DataStream::Next()
{
    if (m_encoding == Encoding::AsItIs) {
        if (m_taken >= m_payload.size())
            return std::nullopt;
        std::string chunk = m_payload.substr(m_taken, kDataChunk);
        m_taken += chunk.size();
        m_given += chunk.size();
        return chunk;
    }
    while (m_pending.size() < kDataChunk && !m_finished) {
        const std::size_t piece = std::min(kPackPiece, m_payload.size() - m_taken);
        // The last piece is packed with finish set, which closes the deflate stream; an empty
        // payload packs one empty, finishing piece.
        m_finished = m_taken + piece == m_payload.size();
        m_deflater->Pack(std::string_view(m_payload).substr(m_taken, piece), m_finished, m_pending);
        m_taken += piece;
    }
    if (m_pending.empty())
        return std::nullopt;
    std::string chunk = m_pending.substr(0, kDataChunk);
    m_pending.erase(0, chunk.size());
    m_given += chunk.size();
    return chunk;
}

} // namespace flash
