/*
 * Joins, splits and completes paths, using the forward slash as the separator.
 */
#include "framework/paths.h"

#include "system/current_directory.h"

// An empty directory gives "/name", which is the name at the root.
CString AfxJoinPath(const CString& directory, const char* name) { return directory + "/" + name; }

CString AfxDirectoryOf(const CString& path)
{
    const int slash = path.ReverseFind('/');
    // For "/etc/x" slash is 4 and the result is "/etc"; for "/x" slash is 0 and the result is
    // empty.
    return slash < 0 ? CString() : path.Left(slash);
}

CString AfxAbsolutePath(const CString& path)
{
    if (path.IsEmpty() || path.GetString()[0] == '/')
        return path;
    const std::string current = sys::CurrentDirectory();
    // If the current directory cannot be read, the relative path is returned unchanged.
    return current.empty() ? path : AfxJoinPath(CString(current), path);
}
