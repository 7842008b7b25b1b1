// Starting another program and waiting for it.
//   RunProcessAndWait   the command line's first blank-separated word is the program (a
//                       program path, translated as every path is), the others its
//                       arguments; it inherits the standard handles and the environment.
//                       Returns its exit code once it has ended, or -1 with *error set to
//                       the system error number when it could not be started.
#pragma once

#include <string>

namespace plat {

int RunProcessAndWait(const std::string& commandLine, int* error);

}  // namespace plat
