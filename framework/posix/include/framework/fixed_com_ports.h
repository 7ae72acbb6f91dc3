#pragma once
// COM numbers from a mapping file used as it stands: for a test, a demo or a picture,
// where the user's own mapping is not to be touched.

#include "framework/com_ports.h"

#include <memory>
#include <string>

std::unique_ptr<ComPorts> MakeFixedComPorts(const std::string& mappingFile);
