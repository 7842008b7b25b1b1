// The seam between the record library and zeliolib: the ten stream calls every file access of
// the library goes through (zelfopen, zelfclose, zelfread, zelfwrite, zelfseek, zelftell,
// zelfflush, zelrewind, zeltmpfile, zeltruncate), taken from zeliolib's own header, and
// zelferror, read once after an open: a recorder that refused the file still gives a stream,
// with its device status set.
#pragma once

#include "zeliolib/include/zeliolib.h"

namespace wavrec {

// Origins of zelfseek.
constexpr int kSeekSet = ZEL_SEEK_SET;
constexpr int kSeekEnd = ZEL_SEEK_END;

}  // namespace wavrec
