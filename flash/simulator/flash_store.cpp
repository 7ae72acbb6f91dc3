/*
 * Keeps a simulated flash in one file: two record copies at its start, then two image slots of the
 * flash size each. A record names a slot, a count, an image header and a trial state, and ends
 * with a CRC32 of the rest. Best picks, among the records that read back whole and whose slot
 * still matches the header's CRC, the one with the highest count. Commit syncs the staged image,
 * then writes a record with a higher count into the copy not holding the best one, so a cut part
 * way leaves the older record in force. The staging slot is kept opposite the bootable one.
 */
#include "flash_store.h"

#include "bytes.h"
#include "crc32.h"

#include <algorithm>

namespace flash {

namespace {

// Record copy n starts at n times 2048 bytes; the slots start at 4096, so with a flash of 65536
// bytes slot 1 starts at 69632.
constexpr std::uint64_t kRecordSize = 2048;
constexpr std::uint64_t kSlotsStart = 4096;
// "VDBR": the record before trial boots, always of a confirmed image; "VDB2" carries the
// trial state after the slot.
const char kOldRecordMagic[] = "VDBR";
const char kRecordMagic[] = "VDB2";

} // namespace

std::string FactoryPayload(std::uint8_t model, const std::string& version)
{
    std::string payload = "Factory firmware " + version + " for " + ModelName(model) + "\n";
    // The text is padded with 0xFF to 4096 bytes, which is the length the factory header states.
    payload.resize(4096, '\xFF');
    return payload;
}

std::optional<FlashStore> FlashStore::Open(const std::string& path, std::uint8_t model, std::uint32_t flashSize,
                                           const std::string& factoryVersion, std::string& error)
{
    FlashStore store;
    store.m_flashSize = flashSize;
    std::optional<FlashFile> file = FlashFile::Open(path);
    if (!file) {
        error = "cannot open the flash file " + path;
        return std::nullopt;
    }
    store.m_file = std::move(*file);
    const std::uint64_t had = store.m_file.Size();
    // A file that already has slots sets the flash size: 4096 + 2 × 65536 bytes gives 65536; an
    // odd remainder or a smaller file keeps the size asked for.
    if (had > kSlotsStart && (had - kSlotsStart) % 2 == 0)
        store.m_flashSize = static_cast<std::uint32_t>((had - kSlotsStart) / 2);
    if (!store.m_file.Extend(kSlotsStart + 2 * static_cast<std::uint64_t>(store.m_flashSize))) {
        error = "cannot size the flash file " + path;
        return std::nullopt;
    }
    // With no valid record, the factory image goes into slot 0 and record copy 0 with count 1.
    if (!store.Bootable()) {
        const std::string payload = FactoryPayload(model, factoryVersion);
        const ImageHeader header{ImageKind::Firmware, model, factoryVersion, static_cast<std::uint32_t>(payload.size()),
                                 Crc32(payload.data(), payload.size())};
        if (!store.m_file.WriteAt(payload, kSlotsStart) || !store.WriteRecord(0, {1, 0, header})) {
            error = "cannot write the factory image";
            return std::nullopt;
        }
    }
    // Staging is the slot that is not bootable, so new firmware never overwrites the running
    // image.
    store.m_stagingSlot = 1 - store.Bootable()->slot;
    return store;
}

std::optional<FlashStore::Record> FlashStore::ReadRecord(int copy) const
{
    // Reads a record of the newer form: magic 4, count 4, slot 1, state 1, header, CRC 4; an older
    // record has no state byte, so the one extra byte read is dropped.
    std::string bytes = m_file.ReadAt(4 + 4 + 1 + 1 + kImageHeaderSize + 4, static_cast<std::uint64_t>(copy) * kRecordSize);
    const bool old = bytes.compare(0, 4, kOldRecordMagic) == 0;
    if (old)
        bytes.resize(bytes.size() - 1);
    // A short read, a wrong magic or a CRC mismatch makes the copy invalid.
    if (bytes.size() != 4 + 4 + 1 + (old ? 0 : 1) + kImageHeaderSize + 4 || (!old && bytes.compare(0, 4, kRecordMagic) != 0) ||
        GetU32(bytes, bytes.size() - 4) != Crc32(bytes.data(), bytes.size() - 4))
        return std::nullopt;
    Record record{GetU32(bytes, 4), bytes[8], {}, old ? TrialState::Confirmed : static_cast<TrialState>(bytes[9])};
    std::string error;
    // The slot must be 0 or 1, the state at most 3, and the header must decode.
    if (record.slot < 0 || record.slot > 1 || static_cast<std::uint8_t>(record.state) > 3 ||
        !DecodeHeader(bytes.substr(old ? 9 : 10, kImageHeaderSize), record.header, error))
        return std::nullopt;
    return record;
}

bool FlashStore::WriteRecord(int copy, const Record& record)
{
    std::string bytes(kRecordMagic, 4);
    PutU32(bytes, record.count);
    bytes += static_cast<char>(record.slot);
    bytes += static_cast<char>(record.state);
    bytes += EncodeHeader(record.header);
    PutU32(bytes, Crc32(bytes.data(), bytes.size()));
    // Synced at once, so a record is on disk before anything written after it.
    return m_file.WriteAt(bytes, static_cast<std::uint64_t>(copy) * kRecordSize) && m_file.Sync();
}

std::optional<FlashStore::Record> FlashStore::Best(int* copy, bool givenUp) const
{
    std::optional<Record> best;
    for (int candidate = 0; candidate < 2; ++candidate) {
        const std::optional<Record> record = ReadRecord(candidate);
        // givenUp chooses either the given-up records only or the others only; a record whose slot
        // bytes have since been overwritten fails the CRC and is skipped.
        if (!record || record->header.length > m_flashSize || (record->state == TrialState::GivenUp) != givenUp)
            continue;
        const std::string payload = ReadSlot(record->slot, record->header.length);
        if (Crc32(payload.data(), payload.size()) != record->header.payloadCrc)
            continue;
        // On equal counts copy 0 is kept, as it is read first.
        if (!best || record->count > best->count) {
            best = record;
            if (copy)
                *copy = candidate;
        }
    }
    return best;
}

std::optional<FlashStore::BootImage> FlashStore::Bootable() const
{
    const std::optional<Record> best = Best(nullptr);
    return best ? std::optional<BootImage>(BootImage{best->slot, best->header, best->state}) : std::nullopt;
}

bool FlashStore::SetTrialState(TrialState state)
{
    int copy = 0;
    std::optional<Record> best = Best(&copy);
    if (!best)
        return false;
    best->state = state;
    if (!WriteRecord(copy, *best))
        return false;
    // Marking the best record GivenUp can leave the other one best, so the staging slot is worked
    // out again.
    if (const std::optional<Record> now = Best(nullptr))
        m_stagingSlot = 1 - now->slot;
    return true;
}

std::optional<ImageHeader> FlashStore::WentBackFrom() const
{
    const std::optional<Record> best = Best(nullptr), givenUp = Best(nullptr, true);
    // Only a given-up record newer than the bootable one counts: given-up count 3 against bootable
    // count 2 gives the header of 3.
    if (!givenUp || (best && best->count > givenUp->count))
        return std::nullopt;
    return givenUp->header;
}

bool FlashStore::WriteStaging(std::uint32_t offset, const std::string& bytes)
{
    // A write past the slot's end is refused, so staging never spills into the other slot.
    if (static_cast<std::uint64_t>(offset) + bytes.size() > m_flashSize)
        return false;
    return m_file.WriteAt(bytes, kSlotsStart + static_cast<std::uint64_t>(m_stagingSlot) * m_flashSize + offset);
}

std::string FlashStore::ReadSlot(int slot, std::uint32_t length) const
{
    return m_file.ReadAt(std::min(length, m_flashSize), kSlotsStart + static_cast<std::uint64_t>(slot) * m_flashSize);
}

bool FlashStore::Commit(const ImageHeader& header)
{
    int copy = 0;
    const std::optional<Record> best = Best(&copy);
    // The staging slot is worked out from the records again, with slot 0 when none is valid.
    const int staging = best ? 1 - best->slot : 0;
    const std::string payload = ReadSlot(staging, header.length);
    if (payload.size() != header.length || Crc32(payload.data(), payload.size()) != header.payloadCrc)
        return false;
    if (!m_file.Sync()) // the image itself first, then the record that names it
        return false;
    // The record goes into the copy that does not hold the best one and its count is one higher,
    // so it wins once written whole.
    if (!WriteRecord(best ? 1 - copy : 0, {best ? best->count + 1 : 1, staging, header, TrialState::Committed}))
        return false;
    m_stagingSlot = 1 - staging;
    return true;
}

} // namespace flash
