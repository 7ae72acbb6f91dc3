// File exception causes from errno values.

#include "framework/cfile_exception.h"

#include <cerrno>

int CFileException::CauseFromOsError(int error)
{
    switch (error) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    // Errors in the shape of the path: a component that is no directory, or a name that is too
    // long.
    case ENOTDIR:
    case ENAMETOOLONG: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS: return accessDenied;
    case EBADF: return invalidFile;
    case EIO: return hardIO;
    // A file being executed and a busy resource both count as another opener holding the file.
    case ETXTBSY:
    case EBUSY: return sharingViolation;
    case ENOSPC:
    // An exceeded disk quota is reported the same way as a full disk.
    case EDQUOT: return diskFull;
    default: return genericException;
    }
}
