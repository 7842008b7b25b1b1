// A download whose intake was cut short: the recording was opened (and its first analysis
// begun) before the patient was written into it, and the program was killed there. The
// writer's hide mark (header byte 24 = 0xFF) is still set, so no record list shows it, and
// once the recorder is cleared it is the only copy of the patient's signal.
//   IsCutIntake          a recording in that state: a download's writer mark and format, and
//                        the open date its first open stamps
//   RecoverCutIntakes    at the start, with the data folder held: each such recording of the
//                        folder whose claim is free (no live run owns it) gets the dead
//                        run's write-back settled and leftovers removed, and its hide mark
//                        cleared; the texts to tell (the journal has them)
#pragma once

#include <string>
#include <vector>

bool IsCutIntake(const std::string& path);
std::vector<std::string> RecoverCutIntakes(const std::string& folder);
