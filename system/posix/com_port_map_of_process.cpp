/*
 * Chooses the process's mapping: a non-empty VDFLASH_COM_MAP names a fixed file. Otherwise the
 * user's file is updated with the devices found, and a failed save is reported while the map still
 * serves.
 */
#include "system/com_port_map.h"

#include <cstdlib>
#include <iostream>

namespace sys {

ComPortMap ComPortMapOfThisProcess(const std::string& configHome)
{
    if (const char* fixed = std::getenv("VDFLASH_COM_MAP"); fixed && *fixed)
        return ComPortMap::Fixed(fixed);
    ComPortMap map = ComPortMap::ForUser(UserComPortMapFile(configHome), DiscoverSerialDevices());
    if (!map.SaveProblem().empty())
        std::cerr << "The COM numbers of new serial devices hold for this run only: " << map.SaveProblem() << "\n";
    return map;
}

} // namespace sys
