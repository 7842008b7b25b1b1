// A download read whole whose read flow ended without its patient: the Cancel of a read
// dialog after "Transfer Done.", or an end signal (SIGTERM, SIGHUP, SIGINT) or a lost display
// that ended the dialogs. The recording stands under its dated name, hidden by the writer's
// mark until a patient is written into it; it never stays hidden without a word.
//   SettleUnnamedDownload   after CancelRecorderRead, on the UI thread. The operator's
//                           Cancel: a question names the recording and its minutes; OK
//                           deletes it as the cancel deletes a download, Cancel keeps it,
//                           listed at once under the name "-"; the journal says which. Ended
//                           from outside: nobody to ask, so it is kept and listed at once
//                           with the patient READ PATIENT DATA held (or "-"), said on stderr
//                           and in the journal; a transfer the end broke off is said too.
#pragma once

void SettleUnnamedDownload();
