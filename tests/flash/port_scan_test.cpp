// A scan asks every port at once and waits for them together: a silent port is given up
// when the one wait is over, a device that missed the first Sync answers the second, and
// a port that cannot be used is listed with its reason.

#include "identifying_device.h"
#include "port_scan.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace flash;

NumberedClaim Claim(int number, std::unique_ptr<Line> line, std::string error = {})
{
    PortClaim claim;
    claim.line = std::move(line);
    claim.device = "/dev/ttyUSB" + std::to_string(number);
    claim.error = std::move(error);
    return {number, std::move(claim)};
}

TEST(FlashScan, AsksEveryPortAtOnceAndGivesUpTheSilentOnesAfterOneWait)
{
    FakeClock clock;
    const std::string vd4 = EncodeIdent({3, Stage::Pilot, 256 * 1024, "p1", "1.06", BootState::Confirmed, "VD4-000123"});
    const std::string older = EncodeIdent({0, Stage::BootRom, 128 * 1024, "rom", "", BootState::Confirmed, ""}).substr(0, kIdentSize);
    std::vector<NumberedClaim> claims;
    claims.push_back(Claim(7, std::make_unique<IdentifyingDevice>(clock, "", 0)));
    claims.push_back(Claim(2, std::make_unique<IdentifyingDevice>(clock, vd4, 1)));
    claims.push_back(Claim(5, std::make_unique<IdentifyingDevice>(clock, older, 2))); // missed the first Sync
    claims.push_back(Claim(4, nullptr, "in use by minicom (process 4242)"));
    const FakeClock::Time start = clock.Now();

    const std::vector<ScannedPort> ports = ScanPorts(std::move(claims), clock);
    // One wait for all of them, however many are silent.
    EXPECT_EQ(clock.Now() - start, kScanWait);
    EXPECT_EQ(ScanText(ports, 57600), "COM2 (/dev/ttyUSB2): Vandrel4 Network, pilot, firmware 1.06, serial number VD4-000123\n"
                                      "COM4 (/dev/ttyUSB4) cannot be used: in use by minicom (process 4242)\n"
                                      "COM5 (/dev/ttyUSB5): Vandrel3 Plus, boot ROM, firmware (none), serial number (none)\n"
                                      "COM7 (/dev/ttyUSB7): no Vandrel answers at 57600 bit/s\n");
}

// Three silent ports take 30 ms a round, which 500 ms is no multiple of: the last round
// reads them for what is left of the wait alone.
TEST(FlashScan, GivesUpTheSilentPortsWhenTheWaitIsOverNotARoundLater)
{
    FakeClock clock;
    std::vector<NumberedClaim> claims;
    for (const int number : {1, 2, 3})
        claims.push_back(Claim(number, std::make_unique<IdentifyingDevice>(clock, "", 0)));
    const FakeClock::Time start = clock.Now();
    const std::vector<ScannedPort> ports = ScanPorts(std::move(claims), clock);
    EXPECT_EQ(clock.Now() - start, kScanWait);
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_FALSE(ports[2].ident);
}

TEST(FlashScan, EndsAsSoonAsEveryPortHasAnswered)
{
    FakeClock clock;
    const std::string ident = EncodeIdent({3, Stage::Pilot, 256 * 1024, "p1", "1.06", BootState::Confirmed, "A"});
    std::vector<NumberedClaim> claims;
    claims.push_back(Claim(1, std::make_unique<IdentifyingDevice>(clock, ident, 1)));
    claims.push_back(Claim(3, std::make_unique<IdentifyingDevice>(clock, ident, 1)));
    const std::vector<ScannedPort> ports = ScanPorts(std::move(claims), clock);
    EXPECT_EQ(clock.Now(), FakeClock::Time {});
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_TRUE(ports[0].ident && ports[1].ident);
}

} // namespace
