/*
 * Builds one map from COM number to device out of Windows' two port lists, trimming every name and
 * device first. The DOS names are read first; the registry map only fills the numbers they miss.
 */
#include "listed_com_ports.h"

#include "system/com_number.h"

#include <cctype>

namespace flash {

namespace {

// Drivers write the registry's values with a trailing NUL or blank now and then.
std::string Trimmed(const std::string& text)
{
    // Each char is passed as unsigned char because isspace on a negative char value is undefined.
    const auto kept = [](char c) { return c != '\0' && !std::isspace(static_cast<unsigned char>(c)); };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && !kept(text[begin]))
        ++begin;
    while (end > begin && !kept(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

int ComPortNumber(const std::string& name) { return sys::ComNumberFromName(Trimmed(name)); }

std::map<int, std::string> ListedComPorts(const std::vector<NamePair>& dosDevices, const std::vector<NamePair>& serialMap)
{
    std::map<int, std::string> ports;
    // emplace keeps the first device when the DOS names list the same number twice.
    for (const auto& [name, device] : dosDevices)
        if (const int number = ComPortNumber(name))
            ports.emplace(number, Trimmed(device));
    for (const auto& [device, name] : serialMap)
        if (const int number = ComPortNumber(name); number != 0 && ports[number].empty())
            ports[number] = Trimmed(device);
    return ports;
}

} // namespace flash
