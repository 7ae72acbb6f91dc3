#pragma once
// An ostream that hands its text on in pieces, each ending at a line's end or where the
// writer flushed: several devices' threads each write to their own, and what receives
// the pieces brings them together whole.

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace flash {

class ForwardingStream final : public std::ostream {
public:
    using Receiver = std::function<void(std::string_view)>;
    explicit ForwardingStream(Receiver receiver) : std::ostream(nullptr), m_buffer(std::move(receiver))
    {
        rdbuf(&m_buffer);
    }
    ForwardingStream(const ForwardingStream&) = delete;
    ForwardingStream& operator=(const ForwardingStream&) = delete;

private:
    class Buffer final : public std::streambuf {
    public:
        explicit Buffer(Receiver receiver) : m_receiver(std::move(receiver)) {}
        ~Buffer() override { Hand(); }

    protected:
        int_type overflow(int_type c) override
        {
            if (traits_type::eq_int_type(c, traits_type::eof()))
                return traits_type::not_eof(c);
            m_pending += traits_type::to_char_type(c);
            if (m_pending.back() == '\n')
                Hand();
            return c;
        }
        std::streamsize xsputn(const char* text, std::streamsize count) override
        {
            const std::string_view piece(text, static_cast<std::size_t>(count));
            m_pending += piece;
            if (piece.find('\n') != std::string_view::npos)
                Hand();
            return count;
        }
        int sync() override
        {
            Hand();
            return 0;
        }

    private:
        void Hand()
        {
            if (m_pending.empty())
                return;
            const std::string piece = std::move(m_pending);
            m_pending.clear();
            m_receiver(piece);
        }
        Receiver m_receiver;
        std::string m_pending;
    };

    Buffer m_buffer;
};

} // namespace flash
