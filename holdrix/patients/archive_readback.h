// Bringing an examination back from the archive database, or its admission.
//   ArchFilter / ArchFilterUse   the filter of one command (1 read a recording, 0 an admission)
//   DB_READ_JOB_TYPE / DbReadJob the read worker's job
//   FilterDateSeconds      a filter date from the dialog's texts (month and day default to 1;
//                          the To date counts its whole day; 0 when the year is 1970 or less)
//   ArchiveListLine / FormatArchiveListLine   one line of the list dialog 774
//   RecordFilterDlgProc (773), ArchiveListDlgProc (774), DbWaitDlgProc (779)
//   GetRecordFromDB        the filter, the list and the fetch behind the waiting dialog: 1 with
//                          the fetched recording's path
//   GetAdmissionFromDB     the filter and the list: 1 with the chosen row's admission table
//                          (its birth-year item cleared)
//   GetXFileThread         the read worker's body
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "holdrix/recordings/ih_tab.h"
#include "platform/ui/ui_types.h"

constexpr int kArchiveMostRows = 1000;

// The filter and its rows (holdrix/patients/archive_queries.h; the header stays free of the
// database client's, so the dispatcher can include it).
struct ARCH_FILTER_TYPE;
struct HIDDEN_REC_TYPE;
extern ARCH_FILTER_TYPE ArchFilter;
extern int ArchFilterUse;

struct DB_READ_JOB_TYPE {
    plat::HWND dialog = nullptr;    // the waiting dialog
    plat::HWND owner = nullptr;
    int index = 0;                  // the chosen row
    std::atomic<int> cancel{0};
    std::atomic<int> result{0};
    char fileName[81] = "";
    std::atomic<int> dialogUp{0};
};
extern DB_READ_JOB_TYPE DbReadJob;

std::uint32_t FilterDateSeconds(const char* year, const char* month, const char* day, bool wholeDay);

std::string ArchiveListLine(const HIDDEN_REC_TYPE& row);
int FormatArchiveListLine(int index, char* out, std::size_t size);

plat::INT_PTR RecordFilterDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
plat::INT_PTR ArchiveListDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
plat::INT_PTR DbWaitDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

int GetRecordFromDB(plat::HWND owner, char* pathOut, int size);
int GetAdmissionFromDB(plat::HWND owner, IH_TAB* table);
std::uint32_t GetXFileThread();
