// The last error and its messages.
//   SetLastError, WAVREC_GetLastError, WAVREC_GetLastErrorString, WAVREC_ClearError
#include "wavrec/last_error.h"

#include "wavrec/include/wavrec.h"

namespace wavrec {
namespace {

// One value for the whole process, read by the caller right after the failing call.
int g_last_error = WAVREC_ERROR_NONE;

const char* const kMessages[] = {
    "No error",
    "Can't open record file",
    "Unable to repair record",
    "Not an Wavrec record",
    "Can't read indexing information",
    "Can't open a temporary file for indexing",
    "Record format version is higher than this version of Wavrec can handle",
    "Operation was cancelled",
};
constexpr int kMessageCount = static_cast<int>(sizeof kMessages / sizeof kMessages[0]);
static_assert(kMessageCount == WAVREC_ERROR_CANCELLED + 1);

}  // namespace

void SetLastError(int code) { g_last_error = code; }

}  // namespace wavrec

extern "C" {

WAVREC_API int WAVREC_GetLastError(void) { return wavrec::g_last_error; }

WAVREC_API const char* WAVREC_GetLastErrorString(void) {
    const int code = wavrec::g_last_error;
    return (code >= 0 && code < wavrec::kMessageCount) ? wavrec::kMessages[code] : wavrec::kMessages[0];
}

WAVREC_API void WAVREC_ClearError(void) { wavrec::g_last_error = WAVREC_ERROR_NONE; }

}
