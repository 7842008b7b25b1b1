// hx-script run: a program over an analysed recording, as the program would run it.
//   RunPrgOnRecording   in a scratch copy of the runtime tree: the recording (with its 'Y' and
//                       'Q' files) in the data folder, the program in "cs"; the recording is
//                       opened as Open Data opens it, the program opened by name and run
//   PrgRunReport        "qrs_num N", then "NAME v0 v1 ..." for each user variable in use and
//                       each output with a nonzero element (to its last one)
#pragma once

#include <string>

// 0, or 1 when the run could not be made or a message was shown (messages go to stderr);
// `report` receives the values after the run.
int RunPrgOnRecording(const std::string& programFile, const std::string& recording, const std::string& runtimeTree,
                      std::string* report);
std::string PrgRunReport();
