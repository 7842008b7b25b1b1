// Whether a recording holds a minute of signal that can be read: a copy whose blocks all fail
// to decode (a random file, a header that points nowhere, a signal damaged throughout) is no
// recording, however many block heads it walks through. And which of its minutes cannot be
// read: an import keeps the ones that can and says the others.
//   HoldsUsableMinute   true when a whole minute's channel-1 block decodes into a minute of
//                       samples ('Z' form: when it indexes a whole minute); quiet, so that
//                       the caller says why it refuses, once. The form flags of the current
//                       recording are kept.
//   MINUTE_SURVEY       the whole minutes, those whose channel blocks do not decode, and the
//                       signal behind the last whole minute
//   SurveyMinutes       the survey of a recording (its minutes decoded quietly; the index walk
//                       says a block longer than any the writer makes), the form flags kept;
//                       false when the file cannot be read as a recording
//   MinuteListText     "2, 4 to 9, 12"
//   UnreadableMinutesText   "17 of its 30 minutes cannot be read whole (minutes 2, 4 to 9, 12)...",
//                       empty when every minute can be read
#pragma once

#include <string>
#include <vector>

bool HoldsUsableMinute(const char* path);

struct MINUTE_SURVEY {
    int minutes = 0;               // whole minutes (the rows of the block index)
    std::vector<int> unreadable;   // those (from 0, as the clock counts) with a channel block that does not decode
    long bytesBehind = 0;          // signal bytes behind the last whole minute, which no minute takes
};
bool SurveyMinutes(const char* path, MINUTE_SURVEY* survey);
// The part of a sentence that says what cannot be read, starting "N of its M minutes"; `cut`
// leaves out the signal behind the last whole minute (the caller says where the file is cut).
std::string UnreadableMinutesText(const MINUTE_SURVEY& survey, bool cut);
// Minute numbers in order as "2, 4 to 9, 12" (three or more in a row as a span).
std::string MinuteListText(const std::vector<int>& minutes);
