#pragma once
// The COM ports that Windows lists, read from its two lists: the DOS device names
// ("COM3", standing for "\Device\Serial2") and the registry's map of serial devices
// ("\Device\VCP0" = "COM4"). Most drivers enter a port in both; some in one alone.

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace flash {

// A name and what it stands for: a DOS device name and its device, or a registry map's
// device and its port name.
using NamePair = std::pair<std::string, std::string>;

// The device behind each COM number that either list names, the DOS names' device first
// (empty where neither tells it). Names other than COMn (n from 1) are left out.
std::map<int, std::string> ListedComPorts(const std::vector<NamePair>& dosDevices, const std::vector<NamePair>& serialMap);

// "COM3" (any case, blanks around it) gives 3; anything else 0.
int ComPortNumber(const std::string& name);

} // namespace flash
