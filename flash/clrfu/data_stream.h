#pragma once
// An object's payload as its data frames carry it: as it is, or packed into one deflate
// stream, cut into chunks of kDataChunk bytes. Chunks are made as the transfer asks for
// them, so that the first goes out at once, whatever the size of the object.

#include "packing.h"
#include "protocol.h"

#include <optional>
#include <string>

namespace flash {

class DataStream {
public:
    DataStream(const std::string& payload, Encoding encoding);

    // The next chunk; nothing once the stream is through.
    std::optional<std::string> Next();
    // Payload bytes taken into the chunks made so far.
    std::size_t Taken() const { return m_taken; }
    // Stream bytes made of them: in the chunks so far, and packed for the next ones.
    std::size_t Made() const { return m_given + m_pending.size(); }

private:
    const std::string& m_payload;
    Encoding m_encoding;
    std::optional<Deflater> m_deflater;
    std::string m_pending; // packed, not yet in a chunk
    std::size_t m_taken = 0;
    std::size_t m_given = 0; // in chunks
    bool m_finished = false;
};

} // namespace flash
