// The roads that show the admission dialog: the PATIENT ADMISSION menu, the admission of a
// recording being downloaded, and the info header of the open recording.
//   AdmissionFilePath / AdmissionHead   the admission file of the menu's road (the export to
//                             the sibling monitor reads them, with Admission.table)
//   AdmissionMenuDlgProc      dialog 750: its buttons 1701-1705 and Cancel
//   PatientAdmissionMenu      1 when an admission was stored, 0 when cancelled, -1 on failure
//   AdmitDownloadedRecord / AdmitVtx4Record / AdmitRecordFromList   a downloaded recording's
//                             admission: 1 confirmed as complete, 0 stored as incomplete, -1 none
//   InfoHeaderDialog          the open recording's info header (742 or, read-only, 749); 1 or -1
//   ConfirmInfoHeaderForAnalysis   before an analysis: 1 go on, 0 stop, -1 on failure
//   ReadRecordingAdmission    the table, summary head and year of a recording
//   AdmitRecordOfRoad         the admission of a recording being read on a recorder road
//   InstallPatientHooks       hands AdmitRecordOfRoad to the recorder reads (PatientHooks,
//                             recordings/patient_hooks.h); the frame calls it at start-up
#pragma once

#include <cstdint>
#include <string>

#include "holdrix/patients/admission_files.h"
#include "platform/ui/ui_types.h"

extern std::string AdmissionFilePath;
extern ADMISS_FILE_HEAD AdmissionHead;

plat::INT_PTR AdmissionMenuDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
int PatientAdmissionMenu(plat::HWND owner);
int AdmitDownloadedRecord(plat::HWND owner);
int AdmitVtx4Record(plat::HWND owner);
int AdmitRecordFromList(plat::HWND owner);
int InfoHeaderDialog(plat::HWND owner);
int ConfirmInfoHeaderForAnalysis(plat::HWND owner);
// Roads 64 and 65 AdmitDownloadedRecord, 45 AdmitVtx4Record, any other AdmitRecordFromList,
// over the main window: -1 cancelled, else the admission's result.
int AdmitRecordOfRoad(int type);
void InstallPatientHooks();

// Reads the admission table at 1264 of a recording through the working files, with the
// 29-byte summary head at 132 and the header's year (u16 at 126) when asked; 1, or 0 when
// the file cannot be opened. What a short file does not hold reads as zeros.
int ReadRecordingAdmission(const char* path, IH_TAB* table, std::uint8_t* summaryHead, int* year);
