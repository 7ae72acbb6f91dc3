/*
 * Gives each serial device a lasting COM number, kept in an INI text under [Ports], and lets
 * entries under [Override] set a number's device. ForUser passes a change function to UpdateFile
 * that adds only the devices not yet listed, then builds the map from the text that function saw.
 * Fixed and FromText only read. AssignComNumbers does the numbering, and DevicePath looks a number
 * up in the result.
 */
#include "system/com_port_map.h"

#include "system/files.h"
#include "system/ini_text.h"

#include <cctype>
#include <filesystem>

namespace sys {

namespace {

const char kPortsSection[] = "Ports";
const char kOverrideSection[] = "Override";

// Keeps only keys that parse as port names with a number above 0 and a non-empty value; for a
// repeated number the first entry wins, because emplace leaves an existing key alone.
std::map<int, std::string> ReadSection(const std::string& text, const char* section)
{
    std::map<int, std::string> devices;
    for (const auto& [key, value] : ini::Entries(text, section))
        if (const int number = ComNumberFromName(key); number > 0 && !value.empty())
            devices.emplace(number, value);
    return devices;
}

// Starts a new mapping text, and is used only when the current text is empty.
std::string Header()
{
    return "# COM numbers of serial devices. [Ports] is kept up to date by VDFlash and its tools:\n"
           "# each device found takes the lowest free number and keeps it. Add lines such as\n"
           "# COM5=/dev/ttyUSB3 under [Override] to choose the device for a number yourself.\n";
}

} // namespace

std::string UserComPortMapFile(const std::string& configHome)
{
    return configHome + "/Korventa Systems/comports.ini";
}

// Only one to three digits after COM are accepted here, so "COM1000", at seven characters, gives
// 0.
int ComNumberFromName(const std::string& name)
{
    if (name.size() < 4 || name.size() > 6)
        return 0;
    for (std::size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i])
            return 0;
    int number = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return 0;
        number = number * 10 + (name[i] - '0');
    }
    return name[3] == '0' ? 0 : number;
}

// Example: with {1: A, 3: C} and devices C, D, E, C is kept, D takes 2 and E takes 4. A device
// already held by any number is skipped, a device listed twice is numbered once, and the order of
// devices decides which one gets the lower free number.
std::map<int, std::string> AssignComNumbers(std::map<int, std::string> assigned, const std::vector<std::string>& devices)
{
    for (const std::string& device : devices) {
        bool known = false;
        for (const auto& [number, name] : assigned)
            known = known || name == device;
        if (known)
            continue;
        int number = 1;
        while (assigned.count(number))
            ++number;
        assigned.emplace(number, device);
    }
    return assigned;
}

ComPortMap ComPortMap::ForUser(const std::string& mappingFile, const std::vector<std::string>& devicesFound)
{
    // Under the file's lock, so that programs starting together keep each other's numbers.
    std::string text;
    // Takes the current text and returns the new one, or nullopt when no device is new, in which
    // case nothing is written; it also copies the text out so that the map can be built from it
    // afterwards.
    const FileChange takeNewDevices = [&](const std::string& current) -> std::optional<std::string> {
        text = current;
        const std::map<int, std::string> known = ReadSection(text, kPortsSection);
        const std::map<int, std::string> ports = AssignComNumbers(known, devicesFound);
        if (ports == known)
            return std::nullopt;
        std::string updated = text.empty() ? Header() : text;
        for (const auto& [number, device] : ports)
            if (!known.count(number))
                updated = ini::WithValue(updated, kPortsSection, "COM" + std::to_string(number), device);
        return updated;
    };
    std::error_code error;
    // Any error is left in error unchecked, and the update below runs either way.
    std::filesystem::create_directories(std::filesystem::path(mappingFile).parent_path(), error);
    if (UpdateFile(mappingFile, takeNewDevices) != 0) {
        // A mapping that cannot be saved still serves this run.
        text.clear();
        // If this read fails too, text stays empty and the devices found are numbered from 1.
        ReadWholeFile(mappingFile, text);
    }
    ComPortMap map;
    // Numbering again from the text that was seen gives the numbers that were just saved, or, when
    // saving failed, numbers for this run only.
    map.m_devices = AssignComNumbers(ReadSection(text, kPortsSection), devicesFound);
    // An override replaces the device for its number even if [Ports] gave that number to another
    // device, and the device it names may also keep a number of its own from [Ports].
    for (const auto& [number, device] : ReadSection(text, kOverrideSection))
        map.m_devices[number] = device;
    return map;
}

ComPortMap ComPortMap::Fixed(const std::string& mappingFile)
{
    std::string text;
    // A file that cannot be read gives an empty map, in which every number has no device.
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
    // A number with no device gives an empty path.
    return found == m_devices.end() ? std::string() : found->second;
}

} // namespace sys
