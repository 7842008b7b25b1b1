// The printer: a DC whose jobs become PDF files.
//   SetPrintOutputFolder / GetPrintOutputFolder   where jobs are written (no folder: no printer)
//   SetPrinterResolution                          dots per inch (600 unless set)
//   CreateDC                                      a printer DC for the device name
//   StartDoc / StartPage / EndPage / EndDoc / AbortDoc
//   LastPrintedFile                               the file of the last finished job
// The paper is A4 portrait (210 x 297 mm). A job is written as "<job name>.pdf" in the
// output folder (characters a file name cannot hold become '_'; an existing file is kept
// and the new one gets " (2)", " (3)" ...). The file appears whole at EndDoc: pages go to
// a temporary file in the same folder that is renamed then; AbortDoc deletes it.
#pragma once

#include <string>

#include "platform/gdi/gdi_types.h"

namespace plat {

void SetPrintOutputFolder(const std::string& folder);
std::string GetPrintOutputFolder();
void SetPrinterResolution(int dotsPerInch);

// Null when no output folder is set or the device name is empty.
HDC CreateDC(const char* driver, const char* device, const char* port, const void* devMode);

int StartDoc(HDC dc, const DOCINFO* info);  // > 0 on success
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);

std::string LastPrintedFile();

}  // namespace plat
