// The download phase text that the main window's timer refreshes, and the words of the
// download state that the admission dialogs read and set.
//   ShowReadProgress   1 when there is no read dialog up (nothing to show)
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ui/ui_types.h"

constexpr std::size_t kDownloadedIdentitySize = 177;

extern plat::HWND ReadDialogWindow;  // the read dialog while a download shows one
extern int TransferStatus;           // 1 run, 2 done, 3 break, 4 error
extern int ReadDialogUp;             // 1 once the admission dialog of a download is up
// The patient identity that came with the recording being downloaded, in the identity-block
// layout of the admission table (name at 1, place of birth at 145, year, month and day of
// birth at 166, 171 and 174); all zero when the recording brought none.
extern std::uint8_t DownloadedIdentity[kDownloadedIdentitySize];

int ShowReadProgress();
