// The frame of every report page and the logo block of the single-page forms.
//   DrawPageHeader       header box with the logo, institute and patient; the reviewing
//                        notice; the footer box with the print time and "Page N of M"
//   DrawLogoHeader       the header box and the logo alone (the admission and diary forms)
//   ReportPatientName    the patient name the header prints
//   TakeReportPatientName  that name from a record's patient identity block, blanks at its
//                        end removed (every recorded page takes it from the open record)
//   ReportIdNumbers      the two numbers of the footer's "MID#": the recorder number and the
//                        record number of the recording header
#pragma once

#include <ctime>

#include "holdrix/recordings/record_doc.h"
#include "platform/gdi/gdi_types.h"

constexpr int kReportPatientNameSize = 22;  // the identity block's name field and its end

extern char ReportPatientName[kReportPatientNameSize];

void DrawPageHeader(plat::HDC dc, std::time_t printTime, int page, int pageCount);
void DrawLogoHeader(plat::HDC dc);
void TakeReportPatientName(const RECORD_DOC_TYPE* doc);
void ReportIdNumbers(const RECORD_DOC_TYPE* doc, int* first, int* second);
