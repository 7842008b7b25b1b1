// What the read-flow dialogs share.
//   kReadDialogColor       settings colour 70, the dialogs' and their statics' background
//   ReadDialogTail         the common tail: colour 70, close posts Cancel, item 1039 drawn
//                          by the percentage bar's painter (DialogPainting, where the
//                          drawing ground is linked in)
//   SetDialogTexts         caption and items from the string table
//   LeaveReadDialog        ends the dialog and clears ReadDialogWindow when it is this one
//   TakeReadDialog         clears ReadDialogWindow when it is this one; true for the one caller
//                          that cleared it
//   OpenDownloadedRecord   opens the downloaded recording (DownloadTargetPath) as the record
//   WriteDownloadPatient   a patient block into a downloaded recording on the disk
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "platform/ui/ui_types.h"

constexpr int kReadDialogColor = 70;

plat::INT_PTR ReadDialogTail(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
// caption: a string id or 0; items: (item id, string id) pairs.
void SetDialogTexts(plat::HWND dialog, int caption, std::initializer_list<std::pair<int, int>> items);
void LeaveReadDialog(plat::HWND dialog, plat::INT_PTR result);
// Before a read dialog opens the downloaded recording: the load runs modal loops of its own
// (the copy-progress dialog), in which a repaint or a second click reaches this dialog again
// and must not start a second load. Only the caller that takes the dialog loads.
bool TakeReadDialog(plat::HWND dialog);
// A read dialog shown during the download: it becomes ReadDialogWindow and its bar starts empty.
void EnterReadDialog(plat::HWND dialog);
// The downloaded recording becomes the record the open takes, and is opened; a path longer
// than the record path holds is said in a box over `dialog` and nothing is opened (a cut path
// would name another file). The patient block (102 bytes) given is written into the recording
// first, so that it is on the disk before the first open and analysis.
void OpenDownloadedRecord(plat::HWND dialog, const std::uint8_t* patient = nullptr);
// The 102-byte patient block into the header of the recording at `path`, through a whole
// copy (its hide mark cleared with it, so the record lists show it under that patient);
// false when it could not be written (the recording left as it was).
bool WriteDownloadPatient(const char* path, const std::uint8_t* patient);
