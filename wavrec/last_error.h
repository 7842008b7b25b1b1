// The process-wide last error of the record library (0 at load).
//   SetLastError              set by record open and repair
#pragma once

namespace wavrec {

void SetLastError(int code);

}  // namespace wavrec
