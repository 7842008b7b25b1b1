// The analysed recording a headless tool shows or prints: it must be there, analysed, and its
// result file ('Y') must read whole. The program sets an unreadable result aside and opens
// the record without it, which a tool asked for the analysed record would pass off as done.
//   AnalysedRecordingRefusal
#pragma once

#include <filesystem>
#include <string>

// Why `record` (named `shown` in the message) cannot be taken, or empty when it can.
std::string AnalysedRecordingRefusal(const std::string& shown, const std::filesystem::path& record);
