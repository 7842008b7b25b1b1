// Feeds arbitrary bytes to the reader of the print option file "PARAMS\prn_opt.dat" as the
// program meets it: at start-up (made with the defaults when missing or all zero), at each
// record load (the page list rebuilt for a recording whose length the last four bytes of the
// input give), and when a report is laid out from the current option set. A file that does
// not read whole is left as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "holdrix/recordings/print_page_list.h"
#include "holdrix/reports/print_options.h"
#include "holdrix/reports/report_services.h"
#include "holdrix_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hxfuzz::FuzzBase();
    hxfuzz::WriteFuzzBytes(hxfuzz::FuzzBase() + "params/prn_opt.dat", data, size);
    std::uint32_t seconds = 0;
    if (size >= 4) std::memcpy(&seconds, data + size - 4, 4);
    CreatePrintOptionFile();
    LoadPrintOptions(seconds);
    CurrentReportLayout();
    PRINT_PAGE_ENTRY entry;
    for (int i = 0; i < PrintListEntryCount(); ++i) PrintListGet(&entry, i);
    const int pages = PrintListPageCount();
    for (int p = 0; p < pages && p < 64; ++p) PrintListGetPage(&entry, p);
    hxfuzz::FuzzRequire(std::memchr(PrintOptions.institute, 0, sizeof PrintOptions.institute) != nullptr,
                        "the institute read is a terminated text");
    plat::TakeShownMessageBoxes();
    return 0;
}
