// A new firmware boots on trial: confirmed, it is the device's for good; never confirmed,
// the device goes back to the firmware before, and clRFU says so with exit status 9. A cut
// at any byte around the trial boot leaves a device that boots a genuine image.

#include "bytes.h"
#include "crc32.h"
#include "device.h"
#include "flasher.h"
#include "temp_dir.h"
#include "test_keys.h"
#include "update_bench.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace flash;

// Images that pack into a frame each.
struct Bench : UpdateBench {
    explicit Bench(const std::string& path = {}, bool newFirmwareFails = false)
        : UpdateBench(3, "1.06", path, newFirmwareFails)
    {
        job = SignedJob("1.07", std::string(9000, 'n'), std::string(3000, 'p'));
    }
};

TEST(TrialBoot, AFirmwareThatConfirmsItselfIsTheDevicesForGood)
{
    Bench bench;
    EXPECT_EQ(bench.Update(), kSuccess) << bench.log;
    EXPECT_NE(bench.log.find("Update successful: the Vandrel4 Network now runs firmware 1.07."), std::string::npos) << bench.log;
    EXPECT_EQ(bench.report.after, "1.07");
    EXPECT_EQ(bench.report.result, "update successful");
    EXPECT_EQ(bench.store->Bootable()->state, TrialState::Confirmed);
    bench.device.PowerCycle(); // and it stays
    EXPECT_EQ(bench.Boots(), "1.07");
}

TEST(TrialBoot, AFirmwareThatNeverConfirmsIsGivenUpAndTheDeviceCanBeUpdatedAgainAtOnce)
{
    Bench bench;
    bench.device.NewFirmwareFails(true);
    EXPECT_EQ(bench.Update(), kDidNotStart) << bench.log;
    EXPECT_NE(bench.log.find("clRFU: firmware 1.07 did not start; the device went back to 1.06"), std::string::npos) << bench.log;
    EXPECT_EQ(bench.report.before, "1.06");
    EXPECT_EQ(bench.report.after, "1.06");
    EXPECT_EQ(bench.report.result, "firmware 1.07 did not start; the device went back to 1.06");
    EXPECT_EQ(bench.Boots(), "1.06");
    const std::vector<std::string> said = bench.device.TakeMessages();
    EXPECT_NE(std::find(said.begin(), said.end(), "the watchdog restarts the device"), said.end());
    EXPECT_EQ(said.back(), "Vandrel4 Network booted firmware 1.06");

    bench.device.NewFirmwareFails(false);
    EXPECT_EQ(bench.Update(), kSuccess) << bench.log;
    EXPECT_EQ(bench.Boots(), "1.07");
}

TEST(TrialBoot, AnImageCommittedButNeverStartedGivesWayToTheNextUpdate)
{
    Bench clean;
    ASSERT_EQ(clean.Update(), kSuccess) << clean.log;
    // The host's last frames are the Commit, the Reset and a Sync, 12 bytes each: the line
    // is cut in the Reset, which never reaches the device.
    Bench bench;
    EXPECT_EQ(bench.Update({}, clean.sent - 23), kTransferFailed) << bench.log;
    ASSERT_EQ(bench.store->Bootable()->state, TrialState::Committed);
    bench.job.firmware = SignedImage(ImageKind::Firmware, 3, "1.08", std::string(7000, 'e'));
    bench.device.NewFirmwareFails(true);
    EXPECT_EQ(bench.Update(), kDidNotStart) << bench.log;
    EXPECT_EQ(bench.Boots(), "1.06"); // the confirmed image stayed whole under both
}

TEST(TrialBoot, AFlashFromBeforeTrialBootsKeepsItsFirmwareAsConfirmed)
{
    // A flash file whose record is of the form before trial states: "VDBR", count, slot,
    // the image header, CRC-32; its factory image in slot 0.
    TempDir dir;
    const std::string payload = FactoryPayload(3, "0.99");
    ImageHeader header{ImageKind::Firmware, 3, "0.99", static_cast<std::uint32_t>(payload.size()),
                       Crc32(payload.data(), payload.size()), 1};
    std::string record = "VDBR";
    PutU32(record, 7);
    record += '\0';
    record += EncodeHeader(header);
    PutU32(record, Crc32(record.data(), record.size()));
    std::string flash(4096 + 2 * FlashSizeOf(3), '\xFF');
    flash.replace(0, record.size(), record);
    flash.replace(2048, 4, "\0\0\0\0");
    flash.replace(4096, payload.size(), payload);
    {
        std::ofstream(dir / "flash", std::ios::binary) << flash;
    }
    Bench bench(dir / "flash");
    EXPECT_EQ(bench.Boots(), "0.99");
    EXPECT_EQ(bench.store->Bootable()->state, TrialState::Confirmed);
    EXPECT_EQ(bench.Update(), kSuccess) << bench.log;
    EXPECT_EQ(bench.Boots(), "1.07");
}

// The flash file's bytes.
std::string Contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream all;
    all << file.rdbuf();
    return all.str();
}

void Save(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Every state a write from before to after can be cut at (the flash writes a record in
// one piece, so the bytes that differ are one run); each must boot a genuine image, the
// old one or the new one, and with a firmware that fails, the old one at last.
void ExpectEveryCutBootsAGenuineImage(const std::string& before, const std::string& after, bool newFirmwareFails)
{
    ASSERT_EQ(before.size(), after.size());
    std::size_t first = 0, last = before.size();
    while (first < before.size() && before[first] == after[first])
        ++first;
    while (last > first && before[last - 1] == after[last - 1])
        --last;
    ASSERT_LT(first, last) << "the write changed nothing";
    ASSERT_LE(last - first, 2048U) << "more than one record's write";
    for (std::size_t cut = first; cut <= last; ++cut) {
        TempDir dir;
        Save(dir / "flash", after.substr(0, cut) + before.substr(cut));
        Bench bench(dir / "flash", newFirmwareFails);
        bench.clock.Advance(kWatchdog);
        bench.device.LineIdle(); // a hung firmware is restarted by now
        const std::string boots = bench.Boots();
        EXPECT_TRUE(boots == "1.06" || (boots == "1.07" && !newFirmwareFails)) << "cut at byte " << cut << ": " << boots;
        EXPECT_EQ(bench.store->Bootable()->state, TrialState::Confirmed) << "cut at byte " << cut;
    }
}

TEST(TrialBoot, ACutAtAnyByteOfTheCommitTheTrialBootOrTheConfirmationBootsAGenuineImage)
{
    TempDir dir;
    const std::string path = dir / "flash";
    const Image image = SignedImage(ImageKind::Firmware, 3, "1.07", std::string(9000, 'n'));
    std::string staged, committed, started, confirmed, givenUp;
    {
        std::string error;
        std::optional<FlashStore> store = FlashStore::Open(path, 3, FlashSizeOf(3), "1.06", error);
        ASSERT_TRUE(store && store->WriteStaging(0, image.payload));
        staged = Contents(path);
        ASSERT_TRUE(store->Commit(image.header));
        committed = Contents(path);
        ASSERT_TRUE(store->SetTrialState(TrialState::Started));
        started = Contents(path);
        ASSERT_TRUE(store->SetTrialState(TrialState::Confirmed));
        confirmed = Contents(path);
    }
    Save(path, started);
    {
        Bench bench(path); // boots an image that started and never confirmed: gives it up
        EXPECT_EQ(bench.Boots(), "1.06");
        givenUp = Contents(path);
    }
    ExpectEveryCutBootsAGenuineImage(staged, committed, false);
    ExpectEveryCutBootsAGenuineImage(staged, committed, true);
    ExpectEveryCutBootsAGenuineImage(committed, started, false);
    ExpectEveryCutBootsAGenuineImage(committed, started, true);
    ExpectEveryCutBootsAGenuineImage(started, confirmed, false);
    ExpectEveryCutBootsAGenuineImage(started, givenUp, true);
}

// The bytes of a clean update from the image's End on, which goes out with its Verify
// right after its last data frame: a reset of the device or a cut of the line at each.
class AroundTheTrialBoot : public ::testing::TestWithParam<bool> {};

TEST_P(AroundTheTrialBoot, AResetOrACutAtEveryByteLeavesAGenuineImageAndARerunEndsAsItShould)
{
    const bool fails = GetParam();
    Bench clean;
    ASSERT_EQ(clean.Update(), kSuccess) << clean.log;
    const long long total = clean.sent;
    // End, Verify, Commit, Reset and the first Sync after it: 12 bytes each.
    for (long long at = total - 60; at < total; ++at) {
        for (const bool cut : {false, true}) {
            Bench bench;
            bench.device.NewFirmwareFails(fails);
            const int result = cut ? bench.Update({}, at) : bench.Update({{Fault::Kind::Reset, at}}, -1);
            // The device's next start, and its watchdog's time.
            bench.device.PowerCycle();
            bench.clock.Advance(kWatchdog);
            bench.device.LineIdle();
            const std::string boots = bench.Boots();
            const std::string where = std::string(cut ? "cut" : "reset") + " at byte " + std::to_string(at) + ": exit " +
                                      std::to_string(result) + "\n" + bench.log;
            EXPECT_TRUE(boots == "1.06" || (boots == "1.07" && !fails)) << where;
            if (result == kSuccess) {
                EXPECT_EQ(boots, "1.07") << where;
            }
            if (result == kDidNotStart) {
                EXPECT_EQ(boots, "1.06") << where;
            }
            bench.device.NewFirmwareFails(false);
            EXPECT_EQ(bench.Update(), kSuccess) << where << bench.log;
            EXPECT_EQ(bench.Boots(), "1.07") << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(NewFirmware, AroundTheTrialBoot, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? std::string("Fails") : std::string("Starts"); });

} // namespace
