// The recording a headless tool shows or prints: it must be there and be a recording with at
// least one whole minute of signal; an analysed one must also have a result file ('Y') that
// reads whole and whose beats lie inside the recording's minutes. The program sets an
// unreadable result aside and opens the record without it, and opens a recording without a
// minute over its result's events, which a tool asked for the analysed record would pass off
// as done.
//   RecordingRefusal / AnalysedRecordingRefusal
#pragma once

#include <filesystem>
#include <string>

// Why `record` (named `shown` in the message) is no recording to show, or empty when it is
// one; `minutes` receives its whole minutes when given.
std::string RecordingRefusal(const std::string& shown, const std::filesystem::path& record, int* minutes = nullptr);
// Why `record` cannot be taken as an analysed recording, or empty when it can.
std::string AnalysedRecordingRefusal(const std::string& shown, const std::filesystem::path& record);
