#pragma once
// The simulated Vandrel's flash memory, kept in one file so that it survives restarts:
//
//   0      boot record, copy 0 (2048 bytes)
//   2048   boot record, copy 1
//   4096   slot 0 (flash size bytes)
//   ...    slot 1
//
// A boot record names the slot that boots, that image's header and its trial state; the
// valid copy with the higher count wins, unless its image was given up. A new image is
// written into the slot that does not boot, and a commit writes the other record copy, so
// that a write cut off at any byte leaves the old image bootable. A committed image boots
// on trial: until it confirms itself, the record of the image before it stays, and the
// device goes back to that one if it does not.

#include "image_format.h"
#include "flash_file.h"

#include <cstdint>
#include <optional>
#include <string>

namespace flash {

// Where a committed image stands.
enum class TrialState : std::uint8_t {
    Confirmed = 0, // started and confirmed itself: the device's for good
    Committed = 1, // not yet started
    Started = 2,   // started on trial, not confirmed (yet)
    GivenUp = 3,   // started and never confirmed: the image before it boots
};

class FlashStore {
public:
    // Opens the file, or makes it with a factory image of factoryVersion for model and
    // slots of flashSize bytes. A file made before keeps the slot size it was made with.
    static std::optional<FlashStore> Open(const std::string& path, std::uint8_t model, std::uint32_t flashSize,
                                          const std::string& factoryVersion, std::string& error);

    struct BootImage {
        int slot;
        ImageHeader header;
        TrialState state;
    };
    // The image that boots; nothing if no slot holds an image that checks out.
    std::optional<BootImage> Bootable() const;

    std::uint32_t FlashSize() const { return m_flashSize; }
    // The slot that new images go to.
    int StagingSlot() const { return m_stagingSlot; }
    bool WriteStaging(std::uint32_t offset, const std::string& bytes);
    std::string ReadSlot(int slot, std::uint32_t length) const;
    // Makes the staged image bootable on trial, if its bytes match its header.
    bool Commit(const ImageHeader& header);
    // Moves the bootable image's record on (Committed to Started to Confirmed or GivenUp),
    // rewriting its own copy: a write cut off leaves the record before it to boot.
    bool SetTrialState(TrialState state);
    // The image given up after a trial, when it is newer than the one that boots.
    std::optional<ImageHeader> WentBackFrom() const;

private:
    struct Record {
        std::uint32_t count;
        int slot;
        ImageHeader header;
        TrialState state = TrialState::Confirmed;
    };
    std::optional<Record> ReadRecord(int copy) const;
    bool WriteRecord(int copy, const Record& record);
    // The best record that boots; with givenUp, the best given-up one.
    std::optional<Record> Best(int* copy, bool givenUp = false) const;

    FlashFile m_file;
    std::uint32_t m_flashSize = 0;
    int m_stagingSlot = 0;
};

// The firmware that leaves the factory in a Vandrel: a recognisable payload.
std::string FactoryPayload(std::uint8_t model, const std::string& version);

} // namespace flash
