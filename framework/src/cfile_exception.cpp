/*
 * Builds the readable message of a file exception: the text for its cause code, with the first
 * "%1" replaced by the file's name. The table is indexed directly by the cause, so its order must
 * follow the cause numbering.
 */
#include "framework/cfile_exception.h"

#include <string>

namespace {

const char* TextForCause(int cause)
{
    static const char* const texts[] = {
        "No error occurred.",
        "An unknown error occurred while accessing %1.",
        "%1 was not found.",
        "%1 contains an invalid path.",
        "%1 could not be opened because there are too many open files.",
        "Access to %1 was denied.",
        "An invalid file handle was associated with %1.",
        "%1 could not be removed because it is the current directory.",
        "%1 could not be created because the directory is full.",
        "Seek failed on %1",
        "A hardware I/O error was reported while accessing %1.",
        "A sharing violation occurred while accessing %1.",
        "A locking violation occurred while accessing %1.",
        "Disk full while accessing %1.",
        "An attempt was made to access %1 past its end.",
    };
    const bool known = cause >= 0 && cause < static_cast<int>(std::size(texts));
    // A cause outside the table, e.g. -1 or 20, takes the entry at
    // CFileException::genericException.
    return texts[known ? cause : CFileException::genericException];
}

} // namespace

CString CFileException::GetErrorMessage() const
{
    std::string text = TextForCause(m_cause);
    // An empty name becomes "an unnamed file" so the sentence still reads; only the first "%1" is
    // replaced.
    const std::string name = m_strFileName.IsEmpty() ? "an unnamed file" : m_strFileName.Str();
    if (const auto at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, name);
    return CString(std::move(text));
}
