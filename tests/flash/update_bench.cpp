/*
 * Builds a signed flash job, and a bench that opens a flash store, puts a simulated device on it
 * and runs the flasher against it over a simulated wire. Update copies the flasher's log, the
 * bytes and frames sent and the device report into the bench's fields; Boots reads the store's
 * bootable image.
 */
#include "update_bench.h"

#include "test_keys.h"

#include <sstream>

flash::FlashJob SignedJob(const std::string& version, const std::string& firmware, const std::string& pilot,
                          std::uint8_t model)
{
    using namespace flash;
    FlashJob job;
    job.firmware = SignedImage(ImageKind::Firmware, model, version, firmware);
    job.coldLoader = SignedImage(ImageKind::ColdLoader, kAnyModel, "cold-2.1", std::string(1500, 'c'));
    job.pilotLoader = SignedImage(ImageKind::PilotLoader, kAnyModel, "pilot-3.4", pilot);
    job.imageName = "VD4-NW.bin";
    job.verify = true;
    job.baud = 115200;
    return job;
}

// Members are built in declaration order: dir and error come before store, which needs dir's path
// and writes into error, and store comes before device, which takes *store.
UpdateBench::UpdateBench(std::uint8_t model, const std::string& factoryVersion, const std::string& flashPath,
                         bool newFirmwareFails)
    : store(flash::FlashStore::Open(flashPath.empty() ? dir / "flash" : flashPath, model, flash::FlashSizeOf(model),
                                    factoryVersion, error)),
      device(*store, model, MakerTrust(), clock, newFirmwareFails)
{
}

int UpdateBench::Update(std::vector<flash::Fault> faults, long long cutAt, int stopAfterAsks)
{
    SimulatedWire wire(device, clock, job.baud, std::move(faults), cutAt);
    std::ostringstream out;
    int asks = 0;
    // Counts the flasher's asks: with stopAfterAsks 2 the first two return false and the third
    // returns true.
    flash::Flasher flasher(wire, clock, out, out, [&] { return stopAfterAsks >= 0 && ++asks > stopAfterAsks; });
    const int result = flasher.Run(job);
    log = out.str();
    sent = wire.Sent();
    frames = wire.Frames();
    report = flasher.Report();
    return result;
}

std::string UpdateBench::Boots() const
{
    const auto image = store->Bootable();
    return image ? image->header.version : "none";
}
