// The number a failed file call shows in the program's messages: the system error number the
// operator and the service staff know ("error 5" access denied, "error 112" disk full), made
// from the errno of the call here and nowhere else.
//   SystemErrorNumber   errno -> the system error number (an errno not in the table: itself)
#pragma once

namespace plat {

int SystemErrorNumber(int errnoValue);

}  // namespace plat
