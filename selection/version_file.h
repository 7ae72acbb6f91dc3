#pragma once
// The firmware version named by Version.txt in the bin directory.

#include "framework/cstring.h"

// The version of binDir's Version.txt, or "???" when the file cannot be opened exclusively,
// cannot be read, or gives no text.
CString ReadFirmwareVersion(const CString& binDir);
