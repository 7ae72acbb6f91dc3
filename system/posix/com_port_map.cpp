/*
 * Keeps the per-user COMn numbering of serial devices in INI text and resolves numbers to device
 * paths. ForUser runs AssignComNumbers inside UpdateFile's locked read and rewrite, writing back
 * only the [Ports] and [Seen] keys that changed. It then builds the map from that same text, with
 * [Override] laid over [Ports]. Fixed and FromText only read [Ports] and [Override].
 * AssignComNumbers depends on nothing but its arguments, so running it twice on the same inputs
 * gives the same numbers.
 */
#include "system/com_port_map.h"

#include "system/files.h"
#include "system/shared_file.h"
#include "system/ini_text.h"

#include <algorithm>
#include <cctype>
#include <ctime>

namespace sys {

namespace {

const char kPortsSection[] = "Ports";
const char kSeenSection[] = "Seen";
const char kOverrideSection[] = "Override";
constexpr int kOfferedPorts = 10; // COM1 to COM10, as the dialog offers them

// Accepts only the shape dddd-dd-dd, such as 2024-05-17, and does not check that the date is real;
// text of that shape sorts in date order as a plain string.
bool IsDay(const std::string& text)
{
    if (text.size() != 10)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i == 4 || i == 7 ? text[i] != '-' : !std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

std::map<int, std::string> ReadSection(const std::string& text, const char* section)
{
    std::map<int, std::string> devices;
    // Only keys that ComNumberFromName turns into a number above 0, with a non-empty value, count;
    // emplace keeps the first of two lines for the same number.
    for (const auto& [key, value] : ini::Entries(text, section))
        if (const int number = ComNumberFromName(key); number > 0 && !value.empty())
            devices.emplace(number, value);
    return devices;
}

ComNumbering ReadNumbering(const std::string& text)
{
    return {ReadSection(text, kPortsSection), ReadSection(text, kSeenSection)};
}

std::string Header()
{
    return "# COM numbers of serial devices. [Ports] is kept up to date by VDFlash and its tools:\n"
           "# each device found takes the lowest free number and keeps it; once COM1 to COM10 are\n"
           "# all taken, a new device takes the number of the one not seen for the longest time\n"
           "# ([Seen] holds the day each was last found). Add lines such as COM5=/dev/ttyUSB3\n"
           "# under [Override] to choose the device for a number yourself; no other device gets it.\n";
}

} // namespace

std::string UserComPortMapFile(const std::string& configHome)
{
    return configHome + "/Korventa Systems/comports.ini";
}

std::string Today()
{
    const std::time_t now = std::time(nullptr);
    char day[16] = "";
    std::strftime(day, sizeof day, "%Y-%m-%d", std::localtime(&now));
    return day;
}

ComNumbering AssignComNumbers(ComNumbering numbering, const std::map<int, std::string>& overrides,
                              const std::vector<std::string>& devices, const std::string& today)
{
    const auto numberOf = [](const std::map<int, std::string>& entries, const std::string& device) {
        for (const auto& [number, name] : entries)
            if (name == device)
                return number;
        return 0;
    };
    const auto isHere = [&devices](const std::string& device) {
        return std::find(devices.begin(), devices.end(), device) != devices.end();
    };
    const auto isFree = [&](int number) { return !numbering.ports.count(number) && !overrides.count(number); };
    // A number to reuse: its device is away, and was seen longest ago (never, for a day
    // that is no date).
    const auto stalest = [&]() {
        int found = 0;
        std::string oldest;
        for (int number = 1; number <= kOfferedPorts; ++number) {
            const auto entry = numbering.ports.find(number);
            if (entry == numbering.ports.end() || overrides.count(number) || isHere(entry->second))
                continue;
            const auto seen = numbering.lastSeen.find(number);
            // A missing or malformed day counts as "", which sorts before every date, so that
            // device is reused first; the strict < keeps the lowest number among equal days.
            // Example: COM3 seen 2024-01-02 and COM7 with no day, both away: COM7 is chosen.
            const std::string day = seen != numbering.lastSeen.end() && IsDay(seen->second) ? seen->second : "";
            if (found == 0 || day < oldest) {
                found = number;
                oldest = day;
            }
        }
        return found;
    };

    for (const std::string& device : devices) {
        // A device already numbered in [Ports], or named by an override, keeps what it has.
        if (numberOf(numbering.ports, device) != 0 || numberOf(overrides, device) != 0)
            continue;
        int number = 1;
        while (number <= kOfferedPorts && !isFree(number))
            ++number;
        // A stale number is reused only when 1 to 10 are all taken; if none is stale, number stays
        // 11 and the next loop climbs to the first free number above 10.
        if (number > kOfferedPorts)
            if (const int reused = stalest(); reused != 0)
                number = reused;
        while (!isFree(number) && number > kOfferedPorts)
            ++number;
        numbering.ports[number] = device;
    }
    // Only devices that hold a [Ports] number get a day, so a device reached only through an
    // override gets no [Seen] entry.
    for (const auto& [number, device] : numbering.ports)
        if (isHere(device))
            numbering.lastSeen[number] = today;
    return numbering;
}

ComPortMap ComPortMap::ForUser(const std::string& mappingFile, const std::vector<std::string>& devicesFound,
                              const std::string& today)
{
    // Under the file's lock, so that programs starting together keep each other's numbers.
    std::string text;
    const FileChange takeNewDevices = [&](const std::string& current) -> std::optional<std::string> {
        text = current;
        const ComNumbering known = ReadNumbering(text);
        const ComNumbering updated = AssignComNumbers(known, ReadSection(text, kOverrideSection), devicesFound, today);
        // An unchanged numbering means no write, so the file is replaced only when a device is new
        // or a day has moved on.
        if (updated == known)
            return std::nullopt;
        // An empty file gets the explanatory header first; after that, only keys whose values
        // differ from the known ones are set.
        std::string changed = text.empty() ? Header() : text;
        for (const auto& [number, device] : updated.ports)
            if (known.ports.count(number) == 0 || known.ports.at(number) != device)
                changed = ini::WithValue(changed, kPortsSection, "COM" + std::to_string(number), device);
        for (const auto& [number, day] : updated.lastSeen)
            if (known.lastSeen.count(number) == 0 || known.lastSeen.at(number) != day)
                changed = ini::WithValue(changed, kSeenSection, "COM" + std::to_string(number), day);
        return changed;
    };
    ComPortMap map;
    // On success, text holds what UpdateFile read under the lock, and the assignment below repeats
    // the one that was written.
    map.m_saveProblem = UpdateFile(mappingFile, takeNewDevices);
    if (!map.m_saveProblem.empty()) {
        // A mapping that cannot be saved still serves this run.
        text.clear();
        ReadWholeFile(mappingFile, text);
    }
    const std::map<int, std::string> overrides = ReadSection(text, kOverrideSection);
    map.m_devices = AssignComNumbers(ReadNumbering(text), overrides, devicesFound, today).ports;
    // Overrides win over whatever [Ports] gives the same number.
    for (const auto& [number, device] : overrides)
        map.m_devices[number] = device;
    return map;
}

ComPortMap ComPortMap::Fixed(const std::string& mappingFile)
{
    std::string text;
    // An unreadable or non-regular file gives an empty map with no save problem.
    return ReadWholeFile(mappingFile, text) ? FromText(text) : ComPortMap();
}

ComPortMap ComPortMap::FromText(const std::string& text)
{
    ComPortMap map;
    map.m_devices = ReadSection(text, kPortsSection);
    for (const auto& [number, device] : ReadSection(text, kOverrideSection))
        map.m_devices[number] = device;
    return map;
}

std::string ComPortMap::DevicePath(int number) const
{
    const auto found = m_devices.find(number);
    return found == m_devices.end() ? std::string() : found->second;
}

} // namespace sys
