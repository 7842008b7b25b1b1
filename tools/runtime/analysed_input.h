// The recording a headless tool shows or prints: it must be there and be a recording with at
// least one whole minute of signal; an analysed one must also have a result file ('Y') that
// reads whole and whose beats lie inside the recording's minutes. The program sets an
// unreadable result aside and opens the record without it, and opens a recording without a
// minute over its result's events, which a tool asked for the analysed record would pass off
// as done.
//   ResultFileOf / RecordingRefusal / ListedNameRefusal / AnalysedRecordingRefusal
#pragma once

#include <filesystem>
#include <string>

// The recording's result ('Y') or QRS-mix ('Q') file as the program finds it: its name with
// the letter put in, looked up as the program looks it up (ignoring case where it is not there
// as written: "UPPER.x00" has "UPPER.y00"); empty for a name without a 3-letter extension.
std::filesystem::path ResultFileOf(const std::filesystem::path& record, char letter);
// Why `record` (named `shown` in the message) is no recording to show, or empty when it is
// one; `minutes` receives its whole minutes when given.
std::string RecordingRefusal(const std::string& shown, const std::filesystem::path& record, int* minutes = nullptr);
// Why the program cannot open `record` by its file name, or empty when it can: its record
// lists hold a file name of at most kListedNameLength characters (a longer one is listed cut
// and opens nothing).
constexpr std::size_t kListedNameLength = 59;
std::string ListedNameRefusal(const std::string& shown, const std::filesystem::path& record);
// Why `record` cannot be taken as an analysed recording, or empty when it can (the name's
// refusal among the reasons).
std::string AnalysedRecordingRefusal(const std::string& shown, const std::filesystem::path& record);
