/*
 * Wraps zlib's raw deflate and inflate in objects that keep one stream each across calls. Deflater
 * compresses an object piece by piece; the call with last set finishes the stream. Inflater
 * unpacks frames in order and counts down the bytes the object may still hold. It stays in Ended
 * or Damaged once the stream is over or wrong. Output passes through a 16 KiB buffer on the stack.
 */
#include "packing.h"

#include <algorithm>
#include <new>
#include <zlib.h>

namespace flash {

namespace {

constexpr std::size_t kPiece = 16 * 1024;

Bytef* In(std::string_view input) { return reinterpret_cast<Bytef*>(const_cast<char*>(input.data())); }

} // namespace

struct Deflater::Stream {
    z_stream z {};
    Stream()
    {
        // Negative window bits select raw deflate, with no zlib header or checksum, matching the
        // inflater's -kPackWindowBits.
        if (::deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -kPackWindowBits, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::bad_alloc();
    }
    ~Stream() { ::deflateEnd(&z); }
};

Deflater::Deflater() : m_stream(std::make_unique<Stream>()) {}
Deflater::~Deflater() = default;

void Deflater::Pack(std::string_view input, bool last, std::string& out)
{
    z_stream& z = m_stream->z;
    z.next_in = In(input);
    z.avail_in = static_cast<uInt>(input.size());
    char piece[kPiece];
    int result = Z_OK;
    do {
        z.next_out = reinterpret_cast<Bytef*>(piece);
        z.avail_out = sizeof piece;
        // Z_NO_FLUSH lets zlib hold input back for later; only Z_FINISH forces everything out.
        result = ::deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
        out.append(piece, sizeof piece - z.avail_out);
    } while (z.avail_out == 0 || (last && result != Z_STREAM_END));
}

struct Inflater::Stream {
    z_stream z {};
    Stream()
    {
        if (::inflateInit2(&z, -kPackWindowBits) != Z_OK)
            throw std::bad_alloc();
    }
    ~Stream() { ::inflateEnd(&z); }
};

Inflater::Inflater() : m_stream(std::make_unique<Stream>()) {}
Inflater::~Inflater() = default;

Inflater::State Inflater::Unpack(std::string_view input, std::size_t room,
                                 const std::function<void(std::string_view)>& sink)
{
    // Once Ended or Damaged, an empty input leaves the state as it is; any further bytes mark the
    // stream Damaged.
    if (m_state != State::Open)
        return m_state = input.empty() ? m_state : State::Damaged;
    z_stream& z = m_stream->z;
    z.next_in = In(input);
    z.avail_in = static_cast<uInt>(input.size());
    char piece[kPiece];
    for (;;) {
        // One byte more than room would take shows a stream that runs past the object.
        const std::size_t want = std::min(sizeof piece, room + 1);
        z.next_out = reinterpret_cast<Bytef*>(piece);
        z.avail_out = static_cast<uInt>(want);
        const int result = ::inflate(&z, Z_NO_FLUSH);
        const std::size_t made = want - z.avail_out;
        // Z_BUF_ERROR only means no progress was possible, not bad data.
        if (made > room || (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR))
            return m_state = State::Damaged;
        if (made > 0)
            sink(std::string_view(piece, made));
        room -= made;
        if (result == Z_STREAM_END)
            return m_state = z.avail_in == 0 ? State::Ended : State::Damaged;
        if (z.avail_in == 0 && z.avail_out != 0)
            return m_state; // everything taken; the stream goes on in the next frame
        // No output and no progress: the frame's bytes are used up.
        if (made == 0 && result == Z_BUF_ERROR)
            return m_state;
    }
}

} // namespace flash
