#pragma once
// The process's current directory, against which bare file names are found.

#include "framework/cstring.h"

CString AfxGetCurrentDirectory();
// 0 when path is the current directory now, else the system's error code.
unsigned AfxSetCurrentDirectory(const char* path);
