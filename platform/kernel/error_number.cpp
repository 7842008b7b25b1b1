#include "platform/kernel/error_number.h"

#include <cerrno>

namespace plat {

int SystemErrorNumber(int errnoValue) {
    static const struct {
        int errnoValue, number;
    } kTable[] = {
        {ENOENT, 2},         // file not found
        {ENOTDIR, 3},        // path not found
        {EMFILE, 4},         // too many open files
        {ENFILE, 4},
        {EACCES, 5},         // access denied
        {EPERM, 5},
        {EISDIR, 5},
        {EBADF, 6},          // invalid handle
        {ENOMEM, 8},         // not enough memory
        {EXDEV, 17},         // not the same device
        {EROFS, 19},         // write protected
        {EBUSY, 32},         // sharing violation
        {ETXTBSY, 32},
        {EEXIST, 80},        // file exists
        {EINVAL, 87},        // invalid parameter
        {ENOSPC, 112},       // disk full
        {EDQUOT, 112},
        {ENOTEMPTY, 145},    // folder not empty
        {ENAMETOOLONG, 206}, // name too long
        {EFBIG, 223},        // file too large
        {EIO, 1117},         // I/O device error
    };
    for (const auto& e : kTable)
        if (e.errnoValue == errnoValue) return e.number;
    return errnoValue;
}

}  // namespace plat
