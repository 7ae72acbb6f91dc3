/*
 * Opens, reads, writes, closes and removes a file over the sys layer and reports failures as
 * CFileException: Open returns false and fills the optional error, and the other calls throw. A
 * file that Open creates with shareExclusive is closed keeping its hold. KeepFileHeld registers
 * that hold under the file's name, and Remove on that path releases it.
 */
#include "framework/cfile.h"

#include "held_files.h"
#include "system/file_hold.h"
#include "system/files.h"


CFile::~CFile() = default;

bool CFile::Open(const char* path, unsigned flags, CFileException* error)
{
    m_fd.Reset();
    m_bHoldAfterClose = false;
    // modeCreate creates or empties the file unless modeNoTruncate is also given, in which case
    // the file must already exist; either write flag opens it read-write.
    const bool create = (flags & modeCreate) != 0 && (flags & modeNoTruncate) == 0;
    const bool writes = (flags & (modeWrite | modeReadWrite)) != 0;
    sys::OpenResult opened = sys::OpenLocked(path, writes ? sys::FileAccess::ReadWrite : sys::FileAccess::Read,
                                             create ? sys::FileCreation::CreateOrEmpty : sys::FileCreation::OpenExisting);
    if (opened.error != 0) {
        if (error)
            *error = CFileException(CFileException::CauseFromOsError(opened.error), opened.error, path);
        return false;
    }
    m_fd = std::move(opened.fd);
    m_strFileName = path;
    // Only a file this call created with shareExclusive is held past Close. The flag is cleared
    // before opening, so a failed Open carries no hold over from an earlier file.
    m_bHoldAfterClose = create && (flags & shareExclusive) != 0;
    return true;
}

std::size_t CFile::Read(void* buffer, std::size_t count)
{
    const sys::IoResult got = sys::ReadSome(m_fd.Get(), buffer, count);
    if (got.error != 0)
        throw CFileException(CFileException::CauseFromOsError(got.error), got.error);
    return got.bytes;
}

void CFile::Write(const void* data, std::size_t count)
{
    const sys::IoResult put = sys::WriteAll(m_fd.Get(), data, count);
    if (put.error != 0)
        throw CFileException(CFileException::CauseFromOsError(put.error), put.error, m_strFileName);
}

void CFile::Close()
{
    int error = 0;
    // A held file gives up its descriptor but keeps the hold. If keeping the hold fails, nothing
    // is registered and the error is thrown.
    if (m_bHoldAfterClose && m_fd.IsOpen()) {
        sys::HoldResult held = sys::CloseKeepingHold(m_fd, m_strFileName.Str());
        error = held.error;
        if (error == 0)
            KeepFileHeld(m_strFileName.Str(), std::move(held.hold));
    } else {
        error = m_fd.Close();
    }
    if (error != 0)
        throw CFileException(CFileException::CauseFromOsError(error), error);
}

// The name goes before the hold ends, so that no other writer can take the file between.
// The hold ends whether the delete worked or not: a file left behind is open to writers again.
void CFile::Remove(const char* path)
{
    const int error = sys::RemoveFile(path);
    ReleaseHeldFile(path);
    if (error != 0)
        throw CFileException(CFileException::CauseFromOsError(error), error);
}
