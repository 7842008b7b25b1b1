// The "PATIENT ID" dialog 759: edits a 177-byte identity block (IH_TAB layout from table
// offset 4) handed over by the first open of a recording.
//   PatientIdBlock     the identity block the dialog edits while it runs
//   PatientIdDlgProc   its procedure: OK keeps the edits (checked) and ends with 1, Cancel 0
#pragma once

#include <cstdint>

#include "platform/ui/ui_types.h"

extern std::uint8_t* PatientIdBlock;

plat::INT_PTR PatientIdDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
