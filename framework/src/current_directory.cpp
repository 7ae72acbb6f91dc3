/*
 * Wraps the system's current-directory query and change in the framework's string and result
 * types.
 */
#include "framework/current_directory.h"

#include "system/current_directory.h"

CString AfxGetCurrentDirectory() { return CString(sys::CurrentDirectory()); }

unsigned AfxSetCurrentDirectory(const char* path) { return static_cast<unsigned>(sys::SetCurrentDirectory(path)); }
