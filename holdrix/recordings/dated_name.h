// Names of new recordings in the data folder: the download target and the dated name
// (MMDDhhmm, a point, the letter, the tens of the second and the year code), and the
// recovery names a download writes under until its file is whole.
//   DownloadTargetPath       full path of the recording the current read creates
//   DownloadRecoveryPath     full path of "d.tr", "x.tr" or "f.tr" in the data folder
//   kFoundRecoveryName / kRecordingRecoveryName / kMemoryRecoveryName   those three names
//   MakeDownloadPath         DataPath + name
//   MakeDatedDownloadName    MakeDownloadPath of the dated name with a letter
//   MakeDatedCardName        the same in the Brevel import folder of the service
//                            information when its flag is set
//   DatedRecordName          the 12-character dated name of a given time
#pragma once

#include <cstddef>

#include "platform/kernel/clock.h"

constexpr std::size_t kDownloadPathSize = 400;
extern char DownloadTargetPath[kDownloadPathSize];
extern char DownloadRecoveryPath[kDownloadPathSize];
constexpr const char* kFoundRecoveryName = "d.tr";
constexpr const char* kRecordingRecoveryName = "x.tr";
constexpr const char* kMemoryRecoveryName = "f.tr";

void MakeDownloadPath(char* out, const char* name);
void MakeDatedDownloadName(char* out, char letter);
void MakeDatedCardName(char* out, char letter);
// out holds at least 13 characters.
void DatedRecordName(const plat::LocalTime& time, char letter, char* out);
