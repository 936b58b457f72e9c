/*
 * Translates errno values into the program's numbering and recognises the errors that mean no more
 * room.
 */
#include "Errors.h"

#include <cerrno>

namespace platform {

// Expects a positive errno; a -errno result must be negated first, or the default case returns its
// low 16 bits.
std::uint16_t errorCodeFromErrno(int err, bool writing)
{
    switch (err) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM: return 5;
    case EBADF: return 6;
    case ENOMEM: return 8;
    case EROFS: return 19;
    case EIO: return writing ? 29 : 30;
    case EBUSY:
    case ETXTBSY: return 32;
    case EXDEV: return 17;
    case ENOSPC: return 101;
    default: return static_cast<std::uint16_t>(err);
    }
}

bool outOfSpace(int err)
{
#ifdef EDQUOT
    if (err == EDQUOT)
        return true;
#endif
    return err == ENOSPC || err == EFBIG;
}

} // namespace platform
