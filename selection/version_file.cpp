#include "selection/version_file.h"

#include "framework/cfile.h"
#include "framework/paths.h"
#include "selection/version_text.h"

namespace {

constexpr std::size_t kBytesRead = 15;

} // namespace

CString ReadFirmwareVersion(const CString& binDir)
{
    CFile file;
    if (!file.Open(AfxJoinPath(binDir, "Version.txt"), CFile::modeRead | CFile::shareExclusive | CFile::modeNoTruncate))
        return kUnknownVersion;
    char buffer[kBytesRead];
    std::size_t got = 0;
    try {
        got = file.Read(buffer, sizeof buffer);
    } catch (const CFileException&) {
        // A file that opens but cannot be read (a folder, a failing disk) names no version,
        // and the dialog goes on.
        return kUnknownVersion;
    }
    return VersionFromBytes(buffer, got);
}
