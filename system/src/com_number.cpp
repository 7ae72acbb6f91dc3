/*
 * Parses a serial port name such as "com12" into 12, ignoring case, and gives 0 for anything that
 * is not such a name.
 */
#include "system/com_number.h"

#include <cctype>

namespace sys {

int ComNumberFromName(const std::string& name)
{
    if (name.size() < 4 || name.size() > 7)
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
    // A leading zero, as in "COM05", makes the name no port, so that 0 stays the only answer for a
    // non-port.
    return name[3] == '0' ? 0 : number;
}

} // namespace sys
