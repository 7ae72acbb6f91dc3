/*
 * Checks how COM numbers are handed to serial devices. AssignComNumbers takes the previous
 * numbering with its last-seen days, the overrides, the devices present and the current day, and
 * returns the new numbering. ComPortMap::ForUser reads a settings file, assigns numbers and writes
 * the file back, while ComPortMap::Fixed only reads a map file. New devices take the lowest free
 * number, absent ones keep theirs, and numbers above ten appear only when every device of one to
 * ten is present.
 */
#include "system/com_port_map.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

using Map = std::map<int, std::string>;

// Runs the assignment from the given ports with no last-seen days and a fixed day, keeping only
// the ports.
Map Ports(const std::map<int, std::string>& ports, const std::vector<std::string>& devices,
          const Map& overrides = {})
{
    return sys::AssignComNumbers({ports, {}}, overrides, devices, "2024-05-17").ports;
}

// COM1 to COM10 taken by /dev/old1 to /dev/old10, last seen on the given days.
sys::ComNumbering TenTaken(const Map& lastSeen)
{
    sys::ComNumbering numbering;
    for (int number = 1; number <= 10; ++number)
        numbering.ports[number] = "/dev/old" + std::to_string(number);
    numbering.lastSeen = lastSeen;
    return numbering;
}

TEST(ComNumbers, NewDevicesTakeTheLowestFreeNumberAndOldOnesKeepTheirs)
{
    EXPECT_EQ(Ports({}, {"/dev/ttyS1", "/dev/ttyUSB0"}), (Map{{1, "/dev/ttyS1"}, {2, "/dev/ttyUSB0"}}));
    EXPECT_EQ(Ports({{2, "/dev/ttyUSB0"}}, {"/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyACM0"}),
              (Map{{1, "/dev/ttyS1"}, {2, "/dev/ttyUSB0"}, {3, "/dev/ttyACM0"}}));
    // A device that is unplugged keeps its number free for its return.
    EXPECT_EQ(Ports({{1, "/dev/a"}, {3, "/dev/c"}}, {"/dev/d"}), (Map{{1, "/dev/a"}, {2, "/dev/d"}, {3, "/dev/c"}}));
}

TEST(ComNumbers, DevicesFoundAreMarkedSeenToday)
{
    const sys::ComNumbering after =
        sys::AssignComNumbers({{{1, "/dev/a"}, {2, "/dev/b"}}, {{1, "2024-01-02"}, {2, "2024-01-02"}}}, {}, {"/dev/b", "/dev/c"},
                              "2024-05-17");
    // /dev/a is absent and keeps its old day; /dev/b is updated, and /dev/c, new at COM3, gets the
    // current day.
    EXPECT_EQ(after.lastSeen, (Map{{1, "2024-01-02"}, {2, "2024-05-17"}, {3, "2024-05-17"}}));
}

TEST(ComNumbers, WhenOneToTenAreTakenTheDeviceAwayLongestGivesUpItsNumber)
{
    Map seen;
    // COM1 to COM10 get recent days, with 10 % 10 giving COM10 the day ending in 0; COM7 is then
    // set to the oldest day.
    for (int number = 1; number <= 10; ++number)
        seen[number] = "2024-05-1" + std::to_string(number % 10);
    seen[7] = "2023-12-31";
    const sys::ComNumbering after = sys::AssignComNumbers(TenTaken(seen), {}, {"/dev/new"}, "2024-05-20");
    EXPECT_EQ(after.ports.at(7), "/dev/new");
    EXPECT_EQ(after.lastSeen.at(7), "2024-05-20");
    // The new device takes COM7's place instead of adding COM11.
    EXPECT_EQ(after.ports.size(), 10U);

    // Never seen (an older file), or a day that is no date, counts as longest ago; the
    // lowest of equals goes first.
    seen[4] = "yesterday";
    // COM2 and COM4 now tie as oldest, and COM2 wins as the lower number.
    seen[2].clear();
    EXPECT_EQ(sys::AssignComNumbers(TenTaken(seen), {}, {"/dev/new"}, "2024-05-20").ports.at(2), "/dev/new");
}

TEST(ComNumbers, ANumberAboveTenOnlyWhenEveryDeviceOfOneToTenIsHere)
{
    std::vector<std::string> here;
    for (int number = 1; number <= 10; ++number)
        here.push_back("/dev/old" + std::to_string(number));
    // Two new devices: the first reuses COM3, whose device is the only one away; the
    // second finds every device of 1 to 10 here.
    here.erase(here.begin() + 2);
    here.push_back("/dev/new1");
    here.push_back("/dev/new2");
    const Map ports = sys::AssignComNumbers(TenTaken({}), {}, here, "2024-05-20").ports;
    EXPECT_EQ(ports.at(3), "/dev/new1");
    EXPECT_EQ(ports.at(11), "/dev/new2");
}

TEST(ComNumbers, OverriddenNumbersAndDevicesAreNeverHandedOut)
{
    const Map overrides{{1, "/dev/ttyUSB7"}, {2, "/dev/ttyACM0"}};
    // COM1 and COM2 are overridden and /dev/ttyACM0 is an override's device, so only /dev/ttyS0 is
    // numbered, at COM3; override entries are not in the result.
    EXPECT_EQ(Ports({}, {"/dev/ttyS0", "/dev/ttyACM0"}, overrides), (Map{{3, "/dev/ttyS0"}}));
    // Nor reused, however long their device has been away.
    Map seen;
    for (int number = 1; number <= 10; ++number)
        seen[number] = "2024-05-01";
    seen[5] = "2020-01-01";
    seen[6] = "2021-01-01";
    const sys::ComNumbering full = TenTaken(seen);
    // COM5 is the oldest but is overridden, so the new device takes COM6, the next oldest.
    EXPECT_EQ(sys::AssignComNumbers(full, {{5, "/dev/mine"}}, {"/dev/new"}, "2024-05-20").ports.at(6), "/dev/new");
}

TEST(ComNumbers, NamesAreComAndANumber)
{
    // Case does not matter; zero, a leading zero, a non-digit or no number gives 0.
    EXPECT_EQ(sys::ComNumberFromName("COM1"), 1);
    EXPECT_EQ(sys::ComNumberFromName("com10"), 10);
    EXPECT_EQ(sys::ComNumberFromName("COM0"), 0);
    EXPECT_EQ(sys::ComNumberFromName("COM01"), 0);
    EXPECT_EQ(sys::ComNumberFromName("COMx"), 0);
    EXPECT_EQ(sys::ComNumberFromName("LPT1"), 0);
    EXPECT_EQ(sys::ComNumberFromName("COM"), 0);
}

class UserMapping : public ::testing::Test {
protected:
    TempDir home;
    // Derived from a fresh temporary home for each test.
    std::string file = sys::UserComPortMapFile(home.Path().string());
};

TEST_F(UserMapping, NumbersAreKeptAcrossRestarts)
{
    // The first start numbers devices in the order found: /dev/ttyS1 is COM1 and the adapter COM2.
    const sys::ComPortMap first = sys::ComPortMap::ForUser(file, {"/dev/ttyS1", "/dev/serial/by-id/usb-A"});
    EXPECT_EQ(first.DevicePath(2), "/dev/serial/by-id/usb-A");
    // Next start: the adapter is found first, a second adapter is new, the UART is gone.
    const sys::ComPortMap second = sys::ComPortMap::ForUser(file, {"/dev/serial/by-id/usb-B", "/dev/serial/by-id/usb-A"});
    EXPECT_EQ(second.DevicePath(1), "/dev/ttyS1");
    EXPECT_EQ(second.DevicePath(2), "/dev/serial/by-id/usb-A");
    EXPECT_EQ(second.DevicePath(3), "/dev/serial/by-id/usb-B");
    // An unmapped number gives an empty path.
    EXPECT_EQ(second.DevicePath(4), "");
}

TEST_F(UserMapping, AnOverrideWinsAndIsKept)
{
    sys::ComPortMap::ForUser(file, {"/dev/ttyUSB0"});
    std::string text = ReadFile(file);
    // Appends an Override section to what the first start wrote.
    home.Write("Korventa Systems/comports.ini", text + "[Override]\nCOM1=/dev/ttyUSB7\nCOM9=/dev/ttyACM2\n");
    const sys::ComPortMap map = sys::ComPortMap::ForUser(file, {"/dev/ttyUSB0", "/dev/ttyUSB1"});
    EXPECT_EQ(map.DevicePath(1), "/dev/ttyUSB7");
    // /dev/ttyUSB1, a new device, takes COM2 because the override holds COM1.
    EXPECT_EQ(map.DevicePath(2), "/dev/ttyUSB1");
    EXPECT_EQ(map.DevicePath(9), "/dev/ttyACM2");
    // The rewritten file still carries the override section unchanged.
    EXPECT_NE(ReadFile(file).find("[Override]\nCOM1=/dev/ttyUSB7\nCOM9=/dev/ttyACM2\n"), std::string::npos);
}

TEST_F(UserMapping, TheDayEachDeviceWasSeenIsKeptWithItsNumber)
{
    home.Write("Korventa Systems/comports.ini", "# mine\n[Override]\nCOM1=/dev/ttyS0\n");
    sys::ComPortMap::ForUser(file, {"/dev/ttyS0", "/dev/ttyUSB0"}, "2024-05-17");
    // The comment and the override stay first; COM1 is not repeated under Ports, and only the
    // numbered device gets a Seen day.
    EXPECT_EQ(ReadFile(file), "# mine\n[Override]\nCOM1=/dev/ttyS0\n\n[Ports]\nCOM2=/dev/ttyUSB0\n\n[Seen]\nCOM2=2024-05-17\n");
    const std::string unchanged = ReadFile(file);
    sys::ComPortMap::ForUser(file, {"/dev/ttyUSB0"}, "2024-05-17");
    EXPECT_EQ(ReadFile(file), unchanged); // nothing new on the same day
    // A later day updates COM2's Seen entry, and the overridden COM1 still resolves although its
    // device is absent.
    const sys::ComPortMap later = sys::ComPortMap::ForUser(file, {"/dev/ttyUSB0"}, "2024-06-01");
    EXPECT_NE(ReadFile(file).find("[Seen]\nCOM2=2024-06-01\n"), std::string::npos);
    EXPECT_EQ(later.DevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(later.DevicePath(2), "/dev/ttyUSB0");
}

TEST_F(UserMapping, ACorruptFileKeepsWhatItCanRead)
{
    // Leading junk, and entries with number 0, a non-number, no equals sign or no device, are
    // skipped, while the valid COM2 line is kept.
    home.Write("Korventa Systems/comports.ini", "\x01\x02 junk\n[Ports]\nCOM0=/dev/x\nCOMx=/dev/y\nCOM3\nCOM4=\nCOM2=/dev/ttyUSB0\n");
    const sys::ComPortMap map = sys::ComPortMap::ForUser(file, {"/dev/ttyUSB1", "/dev/ttyUSB0"});
    EXPECT_EQ(map.DevicePath(2), "/dev/ttyUSB0");
    EXPECT_EQ(map.DevicePath(1), "/dev/ttyUSB1");
    EXPECT_EQ(map.DevicePath(3), "");
    EXPECT_EQ(map.DevicePath(4), "");
}

TEST(FixedMapping, IsUsedAsItStandsAndNeverWritten)
{
    TempDir dir;
    const std::string file = dir.Write("map.ini", "[Ports]\nCOM3=/dev/pts/9\n");
    const sys::ComPortMap map = sys::ComPortMap::Fixed(file);
    EXPECT_EQ(map.DevicePath(3), "/dev/pts/9");
    EXPECT_EQ(map.Entries().size(), 1U);
    EXPECT_EQ(ReadFile(file), "[Ports]\nCOM3=/dev/pts/9\n");
    // A missing file gives an empty map.
    EXPECT_TRUE(sys::ComPortMap::Fixed(dir / "none.ini").Entries().empty());
}

} // namespace
