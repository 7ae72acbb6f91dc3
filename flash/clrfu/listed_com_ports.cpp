#include "listed_com_ports.h"

#include <cctype>

namespace flash {

namespace {

// Drivers write the registry's values with a trailing NUL or blank now and then.
std::string Trimmed(const std::string& text)
{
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

int ComPortNumber(const std::string& name)
{
    const std::string trimmed = Trimmed(name);
    if (trimmed.size() < 4 || trimmed.size() > 7)
        return 0;
    for (std::size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(trimmed[i])) != "COM"[i])
            return 0;
    if (trimmed[3] == '0')
        return 0;
    int number = 0;
    for (std::size_t i = 3; i < trimmed.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(trimmed[i])))
            return 0;
        number = number * 10 + (trimmed[i] - '0');
    }
    return number;
}

std::map<int, std::string> ListedComPorts(const std::vector<NamePair>& dosDevices, const std::vector<NamePair>& serialMap)
{
    std::map<int, std::string> ports;
    for (const auto& [name, device] : dosDevices)
        if (const int number = ComPortNumber(name))
            ports.emplace(number, Trimmed(device));
    for (const auto& [device, name] : serialMap)
        if (const int number = ComPortNumber(name); number != 0 && ports[number].empty())
            ports[number] = Trimmed(device);
    return ports;
}

} // namespace flash
