#pragma once
// File names in the platform's own form.

#include "framework/cstring.h"

// directory, the platform's separator, then name; with an empty directory the name
// stands below the root.
CString AfxJoinPath(const CString& directory, const char* name);
// What precedes the last separator of path; empty when it has none.
CString AfxDirectoryOf(const CString& path);
// path itself when it is absolute, else path below the current directory; empty stays empty.
CString AfxAbsolutePath(const CString& path);
