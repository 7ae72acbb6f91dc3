// What clRFU says when a device answers strangely: each failure names what happened, and
// a device's own texts reach the console as printable characters only.

#include "flasher.h"
#include "identifying_device.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

namespace {

using namespace flash;

// One row per device answer: name labels the test, ident is the raw identification the fake device
// gives, exit is the code Run must return, and said is text that must appear somewhere in the
// output.
struct IdentCase {
    const char* name;
    std::string ident;
    int exit;
    const char* said;
};

// Makes gtest print a row by its name rather than by its identification bytes.
void PrintTo(const IdentCase& c, std::ostream* out) { *out << c.name; }

class Identification : public ::testing::TestWithParam<IdentCase> {};

TEST_P(Identification, IsCheckedAndShownPrintable)
{
    FakeClock clock;
    IdentifyingDevice device(clock, GetParam().ident);
    std::ostringstream out;
    // Both output streams go to one buffer, so the search and the printable check below see every
    // line the flasher writes; the last argument is a callable that always answers false.
    Flasher flasher(device, clock, out, out, [] { return false; });
    FlashJob job;
    // The job asks for model 3 and 1000 bytes, so the device that reports 512 bytes of flash is
    // too small for it.
    job.firmware.header.model = 3;
    job.firmware.header.length = 1000;
    job.imageName = "VD4-NW.bin";
    EXPECT_EQ(flasher.Run(job), GetParam().exit);
    EXPECT_NE(out.str().find(GetParam().said), std::string::npos) << out.str();
    // Only newline, carriage return and printable ASCII may reach the console, whatever bytes the
    // device's own strings held.
    for (const char c : out.str())
        EXPECT_TRUE(c == '\n' || c == '\r' || (c >= 0x20 && c < 0x7F)) << static_cast<int>(c);
}

std::string Ident(std::uint8_t model, std::uint32_t flashSize, const std::string& running, const std::string& serial = {})
{
    return EncodeIdent({model, Stage::Pilot, flashSize, "pilot", running, BootState::Confirmed, serial});
}

// Short keeps only 20 bytes of an identification, and OlderDeviceWithoutSerialNumber keeps
// kIdentSize bytes, dropping the serial number; the escape cases expect each control byte to be
// shown as a question mark.
INSTANTIATE_TEST_SUITE_P(
    Devices, Identification,
    ::testing::Values(
        IdentCase{"Short", Ident(3, 65536, "1.00").substr(0, 20), kNoDevice,
                  "a device answers on this port, but not as a Vandrel does (an identification of 20 bytes, which does not read as one)"},
        IdentCase{"UnknownModel", Ident(9, 65536, "1.00"), kRefused,
                  "the device says it is model number 9, which this utility does not know; nothing was written"},
        IdentCase{"EscapesInItsVersion", Ident(4, 65536, "\x1B]0;pwned\x07\x1B[2J"), kRefused,
                  "found Vandrel5 Plus, running firmware ?]0;pwned??[2J, flash 64 KiB"},
        IdentCase{"FlashTooSmall", Ident(3, 512, "1.00"), kRefused,
                  "VD4-NW.bin holds 1000 bytes, more than the device's flash of 512; nothing was written"},
        IdentCase{"SerialNumberShownPrintable", Ident(4, 65536, "1.00", "SN\x1B[2J-7"), kRefused,
                  "found Vandrel5 Plus, serial number SN?[2J-7, running firmware 1.00, flash 64 KiB"},
        IdentCase{"OlderDeviceWithoutSerialNumber", Ident(4, 65536, "1.00").substr(0, kIdentSize), kRefused,
                  "found Vandrel5 Plus, running firmware 1.00, flash 64 KiB"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Identification, NoAnswerAtAllSaysSo)
{
    FakeClock clock;
    struct Silent final : Line {
        FakeClock& clock;
        explicit Silent(FakeClock& c) : clock(c) {}
        bool Write(const std::string&) override { return true; }
        // Reads nothing but advances the fake clock by the whole timeout, so each of the flasher's
        // waits runs out at once with no real delay.
        std::string Read(int timeoutMs, bool& failed) override
        {
            failed = false;
            clock.Advance(std::chrono::milliseconds(timeoutMs));
            return {};
        }
    } silent(clock);
    std::ostringstream out;
    Flasher flasher(silent, clock, out, out, [] { return false; });
    FlashJob job;
    job.baud = 9600;
    EXPECT_EQ(flasher.Run(job), kNoDevice);
    EXPECT_NE(out.str().find("no Vandrel answers on this port at 9600 bit/s"), std::string::npos) << out.str();
}

} // namespace
