#pragma once
// The COM ports that Windows lists now, with the device behind each.

#include <map>
#include <string>

namespace flash {

std::map<int, std::string> SystemListedComPorts();

} // namespace flash
