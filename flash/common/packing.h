#pragma once
// Packing of the transfer: one raw deflate stream (zlib, no header) per object, with a
// window small enough for the device's memory. The host packs as the transfer goes; the
// device unpacks each frame as it comes, in order.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace flash {

// 8 KiB back: the history the device's unpacker keeps.
inline constexpr int kPackWindowBits = 13;

class Deflater {
public:
    Deflater();
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Packs input, appending to out what is ready; last: no more input follows, and the
    // stream is ended.
    void Pack(std::string_view input, bool last, std::string& out);

private:
    struct Stream;
    std::unique_ptr<Stream> m_stream;
};

class Inflater {
public:
    enum class State { Open, Ended, Damaged };

    Inflater();
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Unpacks input, handing the bytes to sink in pieces. Damaged: the bytes are not a
    // stream of this kind, continue after its end, or would unpack to more than room bytes
    // (what is left of the object); nothing past room reaches sink.
    State Unpack(std::string_view input, std::size_t room, const std::function<void(std::string_view)>& sink);
    State Current() const { return m_state; }

private:
    struct Stream;
    std::unique_ptr<Stream> m_stream;
    State m_state = State::Open;
};

} // namespace flash
