// An exclusive handle shares nothing, not even with a second handle of its own, so the hold
// is opened right after the writer's handle closes: read access, sharing read and delete but
// not write. Whoever slipped in between holds the file then, and the hold fails; a file put
// in its place under the same name is not the one written, and is not held either.

#include "system/file_hold.h"

#include "handle_value.h"

namespace sys {

namespace {

int LastError() { return static_cast<int>(::GetLastError()); }

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b)
{
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

} // namespace

HoldResult CloseKeepingHold(UniqueFd& fd, const std::string& path)
{
    HoldResult result;
    BY_HANDLE_FILE_INFORMATION written {};
    const int infoError = ::GetFileInformationByHandle(HandleOf(fd.Get()), &written) ? 0 : LastError();
    result.error = fd.Close();
    if (result.error == 0)
        result.error = infoError;
    if (result.error != 0)
        return result;
    result.hold = UniqueFd(DescriptorOf(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr)));
    if (!result.hold.IsOpen()) {
        result.error = LastError();
        return result;
    }
    BY_HANDLE_FILE_INFORMATION held {};
    if (!::GetFileInformationByHandle(HandleOf(result.hold.Get()), &held))
        result.error = LastError();
    else if (!SameFile(written, held))
        result.error = ERROR_SHARING_VIOLATION;
    if (result.error != 0)
        result.hold.Reset();
    return result;
}

} // namespace sys
