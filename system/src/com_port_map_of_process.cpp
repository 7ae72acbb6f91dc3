/*
 * Uses the file named by a non-empty environment variable as a read-only map, or else updates the
 * user's map with the devices found now.
 */
#include "system/com_port_map.h"

#include <cstdlib>

namespace sys {

ComPortMap ComPortMapOfThisProcess(const std::string& configHome)
{
    if (const char* fixed = std::getenv("VDFLASH_COM_MAP"); fixed && *fixed)
        return ComPortMap::Fixed(fixed);
    return ComPortMap::ForUser(UserComPortMapFile(configHome), DiscoverSerialDevices());
}

} // namespace sys
