// The year code of a recording name ("YearCodeToText"): one character of the dated name
// stands for the year, read by the format number of the recording.
#pragma once

// Writes the four-digit year (or "____" for an unknown format) into out (at least 5 characters).
void YearCodeToText(int format, char code, char* out);
