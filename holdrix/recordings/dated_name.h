// Names of new recordings in the data folder: the download target and the dated name
// (MMDDhhmm, a point, the letter, the tens of the second and the year code).
//   DownloadTargetPath       full path of the recording the current read creates
//   MakeDownloadPath         DataPath + name
//   MakeDatedDownloadName    MakeDownloadPath of the dated name with a letter
//   DatedRecordName          the 12-character dated name of a given time
#pragma once

#include <cstddef>

#include "platform/kernel/clock.h"

constexpr std::size_t kDownloadPathSize = 400;
extern char DownloadTargetPath[kDownloadPathSize];

void MakeDownloadPath(char* out, const char* name);
void MakeDatedDownloadName(char* out, char letter);
// out holds at least 13 characters.
void DatedRecordName(const plat::LocalTime& time, char letter, char* out);
