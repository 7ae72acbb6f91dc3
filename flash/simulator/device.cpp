/*
 * Plays the device's end of the flashing protocol against a FlashStore. Receive feeds bytes to the
 * frame parser and Handle answers each whole frame in turn. Begin checks an object's header,
 * stage, model, size and signer and resets the reception state; Data takes chunks in sequence
 * order through Take and Store, which write firmware into the staging slot while a CRC and the
 * signed digest run along. End checks length, CRC and signature, then stages firmware or moves to
 * the loader's stage; Verify reads the flash back and Commit makes staged firmware bootable. Boot
 * chooses what runs after a reset and handles trial boots, and Hung keeps a hung firmware silent
 * until its watchdog restarts it.
 */
#include "device.h"

#include "bytes.h"
#include "crc32.h"

namespace flash {

// Boots at once, so the stage, the first messages and any watchdog are set before the first byte
// arrives.
Device::Device(FlashStore& flash, std::uint8_t model, TrustedKeys rom, const Clock& clock, bool newFirmwareFails)
    : m_flash(flash), m_model(model), m_rom(std::move(rom)), m_clock(clock), m_newFirmwareFails(newFirmwareFails)
{
    Boot();
}

void Device::Boot()
{
    // Everything held in memory is reset and only the flash is read, so after a reset the loaders
    // have to be sent again from the boot ROM stage.
    m_stage = Stage::BootRom;
    m_loaderVersion = "rom-1";
    m_receiving = m_staged = m_committed = false;
    m_doneCrc.reset();
    m_inflater.reset();
    m_digest.reset();
    m_ahead.clear();
    m_watchdogAt.reset();
    const std::string model = ModelName(m_model);
    // Each pass that finds a Started image marks it GivenUp; the next Bootable no longer counts
    // that record and gives the image before it, or nothing.
    for (;;) {
        const auto image = m_flash.Bootable();
        if (!image) {
            m_messages.push_back(model + " has no bootable firmware");
            return;
        }
        const std::string& version = image->header.version;
        // Started at boot means the previous boot never reached Confirmed, because it hung or the
        // power was cut before it did.
        if (image->state == TrialState::Started) { // it started before and never confirmed itself
            m_flash.SetTrialState(TrialState::GivenUp);
            m_messages.push_back("firmware " + version + " never confirmed itself: " + model + " goes back to the image before");
            continue;
        }
        if (image->state == TrialState::Committed) {
            // Marked as started before it runs: a cut from here on gives it up.
            m_flash.SetTrialState(TrialState::Started);
            m_messages.push_back("firmware " + version + " is new: it runs on trial");
            m_messages.push_back(model + " booted firmware " + version);
            // Confirmed is not written here, so when the watchdog restarts the device, Boot finds
            // the image still Started and goes back to the one before.
            if (m_newFirmwareFails) {
                m_watchdogAt = m_clock.Now() + kWatchdog;
                m_messages.push_back("firmware " + version + " hangs at start");
                return;
            }
            m_flash.SetTrialState(TrialState::Confirmed);
            m_messages.push_back("firmware " + version + " confirmed itself");
            return;
        }
        m_messages.push_back(model + " booted firmware " + version);
        return;
    }
}

// With no deadline the device is not hung; before the deadline everything it is sent is dropped;
// at or after it the device is power-cycled and false lets the same call go on with the bytes.
bool Device::Hung()
{
    if (!m_watchdogAt)
        return false;
    if (m_clock.Now() < *m_watchdogAt)
        return true;
    m_messages.push_back("the watchdog restarts the device");
    PowerCycle();
    return false;
}

void Device::PowerCycle()
{
    // A new parser loses any frame cut off, as memory would after a power cut.
    m_parser = FrameParser();
    Boot();
}

// Gives the messages gathered so far and leaves the list empty for the next call.
std::vector<std::string> Device::TakeMessages() { return std::exchange(m_messages, {}); }

std::string Device::Receive(const std::string& bytes)
{
    if (Hung())
        return {};
    m_parser.Feed(bytes);
    std::string out;
    // Every whole frame in the parser is answered in order, and the answers are joined into one
    // string.
    while (const std::optional<Frame> frame = m_parser.Next())
        out += Handle(*frame);
    return out;
}

std::string Device::LineIdle()
{
    if (Hung())
        return {};
    m_parser.LineIdle();
    // Feeding nothing handles the frames the parser freed when it gave up a cut-off frame.
    return Receive({});
}

std::string Device::Reply(FrameType type, std::uint16_t sequence, const std::string& payload)
{
    return EncodeFrame({type, sequence, payload});
}

std::string Device::Refuse(std::uint16_t sequence, RefusalReason reason, const std::string& text)
{
    // A refusal's payload is one byte holding the reason, then the text.
    return Reply(FrameType::Refused, sequence, static_cast<char>(reason) + text);
}

std::string Device::Handle(const Frame& frame)
{
    switch (frame.type) {
    case FrameType::Sync: {
        // A Sync stops any object being received, so a Data after it is refused until a new Begin.
        m_receiving = false;
        const auto image = m_flash.Bootable();
        const std::string running = image ? image->header.version : std::string();
        // On trial while the bootable image is not Confirmed; otherwise Reverted when a given-up
        // image is newer than the bootable one, including when none is bootable.
        const BootState state = image && image->state != TrialState::Confirmed ? BootState::OnTrial
                                : m_flash.WentBackFrom()                      ? BootState::Reverted
                                                                               : BootState::Confirmed;
        return Reply(FrameType::Ident, frame.sequence,
                     EncodeIdent({m_model, m_stage, m_flash.FlashSize(), m_loaderVersion, running, state, m_serial}));
    }
    case FrameType::Begin: return Begin(frame);
    case FrameType::Data: return Data(frame);
    case FrameType::End: return End(frame);
    case FrameType::Verify: return Verify(frame);
    case FrameType::Commit: return Commit(frame);
    case FrameType::Reset:
        // A Reset boots again without an answer, but keeps the parser and its buffered bytes,
        // unlike PowerCycle.
        Boot();
        return {};
    default: return {};
    }
}

std::string Device::Begin(const Frame& frame)
{
    BeginRequest begin;
    std::string error;
    if (!DecodeBegin(frame.payload, begin, error))
        return Refuse(frame.sequence, RefusalReason::BadHeader, "the object " + error);
    const ImageHeader& header = begin.header;
    // A cold loader is only taken at the boot ROM, a pilot loader only under the cold loader, and
    // anything else only under the pilot.
    const Stage needed = header.kind == ImageKind::ColdLoader    ? Stage::BootRom
                         : header.kind == ImageKind::PilotLoader ? Stage::ColdLoader
                                                                 : Stage::Pilot;
    if (m_stage != needed)
        return Refuse(frame.sequence, RefusalReason::WrongStage, "not at this stage");
    if (header.kind == ImageKind::Firmware && header.model != m_model)
        return Refuse(frame.sequence, RefusalReason::WrongModel, std::string("this is a ") + ModelName(m_model));
    // Firmware must fit one flash slot; a loader must fit kLoaderLimit.
    const std::uint32_t room = header.kind == ImageKind::Firmware ? m_flash.FlashSize() : kLoaderLimit;
    if (header.length > room)
        return Refuse(frame.sequence, RefusalReason::TooLarge,
                      header.kind == ImageKind::Firmware ? "larger than the flash" : "larger than the loader memory");
    // Whose it is shows before anything of it is taken; whether it is whole, at its end.
    SignatureBlock block;
    std::string unused;
    // Only the block's form and its key id are checked here; the signature itself is checked at
    // End, once every byte has been hashed.
    if (header.format < kSignedFormat || !ParseSignatureBlock(begin.signature, block, unused))
        return Refuse(frame.sequence, RefusalReason::NotAuthentic, std::string("not authentic: ") + AuthenticityText(Authenticity::Unsigned));
    if (!m_rom.Find(block.keyId))
        return Refuse(frame.sequence, RefusalReason::NotAuthentic, std::string("not authentic: ") + AuthenticityText(Authenticity::UnknownKey));
    // A committed image that has not started yet gives way: the confirmed one before it
    // stays whole, and its slot takes the new image.
    if (header.kind == ImageKind::Firmware)
        if (const auto image = m_flash.Bootable(); image && image->state == TrialState::Committed)
            m_flash.SetTrialState(TrialState::GivenUp);
    // From here the earlier object's staged and committed flags no longer hold, so Verify and
    // Commit speak of this object only.
    m_object = begin;
    m_digest.emplace(header);
    m_receiving = true;
    if (begin.encoding == Encoding::Deflate)
        m_inflater.emplace();
    else
        m_inflater.reset();
    m_written = m_crc = 0;
    m_lastChunkSeen = false;
    m_expected = 0;
    // -1 matches no 16-bit sequence number, so the first gap always gets a Nak.
    m_nakedFor = -1;
    m_ahead.clear();
    m_doneCrc.reset();
    m_staged = m_committed = false;
    return Reply(FrameType::Ack, frame.sequence);
}

std::string Device::Data(const Frame& frame)
{
    if (!m_receiving) // a restart or a Sync came between: the host had better know at once
        return Refuse(frame.sequence, RefusalReason::Incomplete, "no object is being received (did the device restart?)");
    // The distance is taken modulo 65536: with 5 expected, frame 3 gives 65534, an earlier frame,
    // answered with Ack 5, and frame 7 gives 2, a gap.
    const auto ahead = static_cast<std::uint16_t>(frame.sequence - m_expected);
    if (ahead >= 0x8000) // an earlier frame again: say where we are
        return Reply(FrameType::Ack, m_expected);
    if (ahead > 0) {
        // A gap: keep what came after it, and ask once for the missing frame.
        if (ahead < kWindowFrames)
            m_ahead.emplace(frame.sequence, frame.payload);
        // A Nak for the same missing frame is sent only once; later frames past that gap get no
        // answer.
        if (m_nakedFor == m_expected)
            return {};
        m_nakedFor = m_expected;
        return Reply(FrameType::Nak, m_expected);
    }
    std::string chunk = frame.payload;
    // After the expected chunk, frames kept in m_ahead that now follow are taken too: with 5
    // expected and 6 and 7 kept, frame 5 takes all three and 8 is expected.
    for (;;) {
        // A chunk that cannot be taken stops the reception, and every later Data is refused until
        // a new Begin.
        if (!Take(chunk)) {
            m_receiving = false;
            return Refuse(frame.sequence, RefusalReason::BadData, "the data does not unpack to the object");
        }
        ++m_expected;
        const auto next = m_ahead.find(m_expected);
        if (next == m_ahead.end())
            break;
        chunk = std::move(next->second);
        m_ahead.erase(next);
    }
    // Kept frames now behind the expected number wrap to large distances and are dropped, as are
    // any kWindowFrames or more ahead.
    std::erase_if(m_ahead, [this](const auto& kept) { return static_cast<std::uint16_t>(kept.first - m_expected) >= kWindowFrames; });
    // The Ack names the next frame expected, so it covers every frame before it.
    return Reply(FrameType::Ack, m_expected);
}

bool Device::Take(const std::string& chunk)
{
    // A chunk must hold 1 to kDataChunk bytes, and none may follow a shorter one.
    if (m_lastChunkSeen || chunk.empty() || chunk.size() > kDataChunk)
        return false;
    m_lastChunkSeen = chunk.size() < kDataChunk;
    // room is what the header still allows: a raw chunk must fit it, and the inflater is given it
    // as its limit.
    const std::uint32_t room = m_object.header.length - m_written;
    if (!m_inflater)
        return chunk.size() <= room && Store(chunk);
    bool stored = true;
    // stored stays false after the first failed Store, so later unpacked bytes are not written.
    const Inflater::State state = m_inflater->Unpack(chunk, room, [&](std::string_view bytes) { stored = stored && Store(bytes); });
    return stored && state != Inflater::State::Damaged;
}

bool Device::Store(std::string_view bytes)
{
    // Only firmware goes to the flash; a loader's bytes are only counted and hashed.
    if (m_object.header.kind == ImageKind::Firmware && !m_flash.WriteStaging(m_written, std::string(bytes)))
        return false;
    // The running CRC is passed back in, so it covers every byte stored since Begin.
    m_crc = Crc32(bytes.data(), bytes.size(), m_crc);
    m_digest->Add(bytes);
    m_written += static_cast<std::uint32_t>(bytes.size());
    return true;
}

std::string Device::End(const Frame& frame)
{
    std::string payload;
    if (!m_receiving) {
        // Only the same request asked again is answered again: an End whose object's Begin
        // never arrived must not take the answer of the object before.
        if (!m_doneCrc || frame.sequence != m_doneSequence)
            return Refuse(frame.sequence, RefusalReason::Incomplete, "nothing is being received");
        PutU32(payload, *m_doneCrc); // the answer to the first End was lost
        return Reply(FrameType::Done, frame.sequence, payload);
    }
    // A compressed object must also have reached the end of its stream, not only its length.
    const bool ended = !m_inflater || m_inflater->Current() == Inflater::State::Ended;
    if (m_written != m_object.header.length || !ended)
        return Refuse(frame.sequence, RefusalReason::Incomplete,
                      "image incomplete: " + std::to_string(m_written) + " of " + std::to_string(m_object.header.length) + " bytes");
    if (m_crc != m_object.header.payloadCrc)
        return Refuse(frame.sequence, RefusalReason::Incomplete, "image damaged (checksum mismatch)");
    // Reception ends before the signature check, so an object refused here needs a new Begin, and
    // an End sent again is refused since m_doneCrc is unset.
    m_receiving = false;
    if (const Authenticity verdict = CheckSignature(m_rom, m_object.header, m_object.signature, m_digest->Finish());
        verdict != Authenticity::Genuine)
        return Refuse(frame.sequence, RefusalReason::NotAuthentic, std::string("not authentic: ") + AuthenticityText(verdict));
    m_inflater.reset();
    // Kept so an End sent again with the same sequence number gets the same Done.
    m_doneCrc = m_crc;
    m_doneSequence = frame.sequence;
    if (m_object.header.kind == ImageKind::Firmware) {
        m_staged = true;
    } else {
        // A loader takes over at once: the next Begin must be of the kind this stage accepts.
        m_stage = m_object.header.kind == ImageKind::ColdLoader ? Stage::ColdLoader : Stage::Pilot;
        m_loaderVersion = m_object.header.version;
    }
    PutU32(payload, m_crc);
    return Reply(FrameType::Done, frame.sequence, payload);
}

std::string Device::Verify(const Frame& frame)
{
    if (!m_staged)
        return Refuse(frame.sequence, RefusalReason::Incomplete, "no image staged");
    // Read back from the flash itself, not from memory.
    const auto booting = m_flash.Bootable();
    // After a Commit the image now bootable is read back, since the staging slot has already moved
    // to the other slot.
    const int slot = m_committed && booting ? booting->slot : m_flash.StagingSlot();
    const std::string flashed = m_flash.ReadSlot(slot, m_object.header.length);
    std::string payload;
    // The CRC of what the flash holds, for the host to compare with its own.
    PutU32(payload, Crc32(flashed.data(), flashed.size()));
    return Reply(FrameType::Verified, frame.sequence, payload);
}

std::string Device::Commit(const Frame& frame)
{
    // A Commit that already succeeded is answered again without writing anything.
    if (m_committed) // the answer to the first Commit was lost
        return Reply(FrameType::Committed, frame.sequence);
    // The flash checks the staged bytes against the header once more before it switches.
    if (!m_staged)
        return Refuse(frame.sequence, RefusalReason::NotVerified, "image not verified");
    // What the flash holds is what boots: its signature is checked there once more.
    SignedDigest digest(m_object.header);
    // The digest is taken again over the bytes read from the staging slot, not the ones hashed
    // while receiving, so a change in the flash after End is found.
    digest.Add(m_flash.ReadSlot(m_flash.StagingSlot(), m_object.header.length));
    if (const Authenticity verdict = CheckSignature(m_rom, m_object.header, m_object.signature, digest.Finish());
        verdict != Authenticity::Genuine)
        return Refuse(frame.sequence, RefusalReason::NotAuthentic, std::string("not authentic: ") + AuthenticityText(verdict));
    // FlashStore::Commit checks the staged length and CRC before it writes the record that makes
    // the image bootable.
    if (!m_flash.Commit(m_object.header))
        return Refuse(frame.sequence, RefusalReason::NotVerified, "image not verified");
    m_committed = true;
    return Reply(FrameType::Committed, frame.sequence);
}

} // namespace flash
