/*
 * Windows path helpers on byte strings. They join a folder and a name with a backslash, cut a path
 * to its folder without mistaking a double-byte character's second byte for a separator, and ask
 * the system for the absolute form.
 */
#include "framework/paths.h"

#include "framework/code_page.h"

#include <vector>

CString AfxJoinPath(const CString& directory, const char* name) { return directory + "\\" + name; }

CString AfxDirectoryOf(const CString& path)
{
    // Character by character, so that the second byte of a double-byte character is
    // never taken for a separator.
    const std::string& text = path.Str();
    std::size_t last = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (AfxIsLeadByte(static_cast<unsigned char>(text[i])))
            ++i;
        else if (text[i] == '\\' || text[i] == '/')
            last = i;
    }
    // Left(last) drops the separator itself: "C:\a\b.txt" gives "C:\a", and a path with no
    // separator gives an empty string.
    return last == std::string::npos ? CString() : path.Left(static_cast<int>(last));
}

CString AfxAbsolutePath(const CString& path)
{
    if (path.IsEmpty())
        return path;
    const DWORD size = ::GetFullPathNameA(path, 0, nullptr, nullptr);
    if (size == 0)
        return path;
    std::vector<char> full(size);
    const DWORD length = ::GetFullPathNameA(path, size, full.data(), nullptr);
    // A length of zero, or one not below size (the buffer proved too small), falls back to the
    // input path.
    return length == 0 || length >= size ? path : CString(full.data(), length);
}
