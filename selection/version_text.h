#pragma once
// The rule that reads a firmware version from the start of Version.txt.

#include "framework/cstring.h"

#include <cstddef>

// Shown when no version can be read.
inline constexpr char kUnknownVersion[] = "???";

// The version text at the start of the bytes: up to ten printable ASCII bytes, ended by
// the first other byte; "???" when there is none.
CString VersionFromBytes(const char* bytes, std::size_t count);
