// The station's admission parameters and database parameters, edited from the service
// dialog.
//   RunAdmissionParamsDialog / AdmissionParamsDlgProc   756: the default e-mail address, the
//                             drug and diagnosis list editor in its two modes, the check list
//   CheckListTarget / CheckListDlgProc   757: one box per switch of the check list it edits
//   RunDbParamsDialog / DbParamsDlgProc  772: the holding days (3-90)
//   kCheckListBox             the box of a switch: kCheckListBox + switch number
#pragma once

#include "holdrix/recordings/check_list.h"
#include "platform/ui/ui_types.h"

constexpr int kCheckListBox = 1800;

// 1 after OK (the check list saved), 0 after Cancel or a load failure.
int RunAdmissionParamsDialog(plat::HWND owner);
plat::INT_PTR AdmissionParamsDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

// The record 757 edits; OK copies the boxes into it and ends with 1, Cancel changes nothing.
extern IH_ADMISS_CHECK_LIST* CheckListTarget;
plat::INT_PTR CheckListDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

// 1 after OK (the holding days saved), 0 after Cancel.
int RunDbParamsDialog(plat::HWND owner);
plat::INT_PTR DbParamsDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
