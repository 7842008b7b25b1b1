// A download whose intake was cut short: the recording was read whole and took its dated
// name, but the program was killed (or lost its display) before the patient was written into
// it: while READ PATIENT DATA or the admission asked for it, or during the first open and
// analysis. The writer's hide mark (header byte 24 = 0xFF) is still set, so no record list
// shows it, and once the recorder is cleared it is the only copy of the patient's signal. A
// download `hx-recread` made is in the same state until `hx-records tag` names it.
//   IsCutIntake          a recording in that state: a download's writer mark and format;
//                        `opened` tells whether its first open stamped the open date
//   ListCutIntake        clears the hide mark of such a recording: it is listed under the
//                        name "-" (the writer's texts) until a patient is written into it
//   RecoverCutDownloads  at the start, with the data folder held and before RecoverCutIntakes:
//                        what a run killed during a download or a patient write left in the
//                        data folder (DataPath), as the next Read Recorder would take it: the
//                        patient write's copy "patient.tmp" removed, an unfinished "d.tr" or
//                        "x.tr" recovered under its dated name and listed (or removed when it
//                        holds no whole minute), an unfinished Brevel image "f.tr" left for
//                        its device's read; the texts to tell (the journal has them)
//   RecoverCutIntakes    at the start, with the data folder held: each such recording of the
//                        folder whose claim is free (no live run owns it) gets the dead
//                        run's write-back settled and leftovers removed, and its hide mark
//                        cleared; the texts to tell (the journal has them)
#pragma once

#include <string>
#include <vector>

constexpr const char* kPatientCopyName = "patient.tmp";

bool IsCutIntake(const std::string& path, bool* opened = nullptr);
bool ListCutIntake(const std::string& path);
std::vector<std::string> RecoverCutDownloads();
std::vector<std::string> RecoverCutIntakes(const std::string& folder);
