/*
 * Builds and reads the serial frames and the Ident and Begin payloads. A frame is the start byte,
 * type, sequence, length and a 16-bit check of those five bytes, then the payload and a CRC-32 of
 * everything after the start byte. FrameParser buffers bytes from Feed and scans from m_at for the
 * start byte. On any failed check it steps past just that byte, so a real frame behind noise is
 * still found. Next returns one complete frame per call until it needs more bytes, and LineIdle
 * lets it give up a frame that was cut off.
 */
#include "protocol.h"

#include "bytes.h"
#include "crc32.h"

namespace flash {

namespace {

// The low 16 bits of the CRC-32 over type, sequence and length.
std::uint16_t HeaderCheck(const char* typeToLength) { return static_cast<std::uint16_t>(Crc32(typeToLength, 5) & 0xFFFF); }

std::string FixedText(const std::string& text)
{
    // Longer text is cut at 16 bytes, and shorter text is padded with NULs.
    std::string field = text.substr(0, 16);
    field.resize(16, '\0');
    return field;
}

std::string TextField(const std::string& payload, std::size_t at)
{
    const std::string field = payload.substr(at, 16);
    // The text ends at the first NUL; with none, all 16 bytes are kept.
    return field.substr(0, field.find('\0'));
}

} // namespace

std::string StageName(Stage stage)
{
    switch (stage) {
    case Stage::BootRom: return "boot ROM";
    case Stage::ColdLoader: return "cold loader";
    case Stage::Pilot: return "pilot";
    }
    // A value outside the enum, as a device may send, falls through to here.
    return "stage " + std::to_string(static_cast<int>(stage));
}

std::string EncodeFrame(const Frame& frame)
{
    std::string out(1, static_cast<char>(kStartOfFrame));
    out += static_cast<char>(frame.type);
    PutU16(out, frame.sequence);
    PutU16(out, static_cast<std::uint16_t>(frame.payload.size()));
    // At this point out holds six bytes, so the check covers the five after the start byte.
    PutU16(out, HeaderCheck(out.data() + 1));
    out += frame.payload;
    // The CRC covers everything from the type to the end of the payload.
    PutU32(out, Crc32(out.data() + 1, out.size() - 1));
    return out;
}

void FrameParser::Feed(const std::string& bytes)
{
    if (bytes.empty())
        return;
    m_idle = false;
    // Bytes already read are dropped once they make up at least half the buffer: with m_at 600 in
    // 1000 bytes, those 600 go before the append.
    if (m_at > 0 && m_at * 2 >= m_buffer.size()) { // keep the buffer from growing at the front
        m_buffer.erase(0, m_at);
        m_at = 0;
    }
    m_buffer += bytes;
}

std::optional<Frame> FrameParser::Next()
{
    for (;;) {
        const std::size_t start = m_buffer.find(static_cast<char>(kStartOfFrame), m_at);
        if (start == std::string::npos) {
            // With no start byte left, every buffered byte is noise and is discarded.
            m_buffer.clear();
            m_at = 0;
            return std::nullopt;
        }
        m_at = start;
        // An incomplete frame waits for its bytes, unless the line fell quiet first.
        const auto cutOff = [&] {
            if (!m_idle)
                return false;
            ++m_at;
            ++m_rejected;
            return true;
        };
        // The length field cannot be read until the whole header is here.
        if (m_buffer.size() - start < kFrameHeader) {
            if (cutOff())
                continue;
            return std::nullopt;
        }
        const char* header = m_buffer.data() + start;
        const std::size_t length = GetU16(m_buffer, start + 4);
        // A wrong header check or an impossible length means this 0x7E was noise or payload.
        if (GetU16(m_buffer, start + 6) != HeaderCheck(header + 1) || length > kMaxPayload) {
            ++m_at; // not a frame start after all
            ++m_rejected;
            continue;
        }
        // A length of 100 needs 112 bytes from the start byte.
        if (m_buffer.size() - start < kFrameOverhead + length) {
            if (cutOff())
                continue;
            return std::nullopt;
        }
        const std::size_t crcAt = start + kFrameHeader + length;
        // A failed CRC moves past only the start byte, so a frame that begins inside the bad one
        // is still found.
        if (GetU32(m_buffer, crcAt) != Crc32(header + 1, crcAt - start - 1)) {
            ++m_at;
            ++m_rejected;
            continue;
        }
        Frame frame{static_cast<FrameType>(m_buffer[start + 1]), GetU16(m_buffer, start + 2),
                    m_buffer.substr(start + kFrameHeader, length)};
        // The next call starts looking right after this frame's CRC.
        m_at = crcAt + 4;
        return frame;
    }
}

std::string EncodeIdent(const Ident& ident)
{
    std::string out;
    // Layout: model at 0, stage at 1, flash size at 2..5, the two 16-byte texts at 6 and 22, boot
    // state at 38, for 39 bytes in all.
    out += static_cast<char>(ident.model);
    out += static_cast<char>(ident.stage);
    PutU32(out, ident.flashSize);
    out += FixedText(ident.loaderVersion) + FixedText(ident.runningVersion) + static_cast<char>(ident.bootState);
    const std::string serial = ident.serial.substr(0, kLongestSerial);
    return out + static_cast<char>(serial.size()) + serial;
}

bool DecodeIdent(const std::string& payload, Ident& ident)
{
    if (payload.size() < kIdentSize || static_cast<unsigned char>(payload[38]) > static_cast<unsigned char>(BootState::OnTrial))
        return false;
    // A device made before serial numbers ends at its boot state.
    std::string serial;
    if (payload.size() > kIdentSize) {
        const std::size_t length = static_cast<unsigned char>(payload[kIdentSize]);
        // A length byte of 10 requires a payload of exactly 50 bytes.
        if (length > kLongestSerial || payload.size() != kIdentSize + 1 + length)
            return false;
        serial = payload.substr(kIdentSize + 1);
    }
    ident = {static_cast<std::uint8_t>(payload[0]), static_cast<Stage>(payload[1]), GetU32(payload, 2),
             TextField(payload, 6), TextField(payload, 22), static_cast<BootState>(payload[38]), serial};
    return true;
}

std::string EncodeBegin(const BeginRequest& begin)
{
    // 36 header bytes, one encoding byte, then at most 80 signature bytes, however many the image
    // had.
    return EncodeHeader(begin.header) + static_cast<char>(begin.encoding) + begin.signature.substr(0, kSignatureBlockSize);
}

bool DecodeBegin(const std::string& payload, BeginRequest& begin, std::string& error)
{
    // Accepted sizes run from 37 bytes (no signature) to 117 bytes (a whole block).
    if (payload.size() < kImageHeaderSize + 1 || payload.size() > kImageHeaderSize + 1 + kSignatureBlockSize) {
        error = "is not a begin request";
        return false;
    }
    if (!DecodeHeader(payload, begin.header, error))
        return false;
    const auto encoding = static_cast<unsigned char>(payload[kImageHeaderSize]);
    if (encoding > static_cast<unsigned char>(Encoding::Deflate)) {
        error = "is in an encoding this device does not know";
        return false;
    }
    begin.encoding = static_cast<Encoding>(encoding);
    // The signature may be empty or cut short; the signature check judges it.
    begin.signature = payload.substr(kImageHeaderSize + 1);
    return true;
}

std::string PrintableText(const std::string& text)
{
    std::string shown = text;
    for (char& c : shown)
        if (c < 0x20 || c > 0x7E)
            c = '?';
    return shown;
}

} // namespace flash
