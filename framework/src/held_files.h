#pragma once
// Files that this process wrote for another process to read, each held against other
// writers until the process removes it (or ends).

#include "system/unique_fd.h"

#include <string>

void KeepFileHeld(const std::string& path, sys::UniqueFd hold);
void ReleaseHeldFile(const std::string& path);
