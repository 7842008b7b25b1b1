// The least form of the two form prints: a page of its own on the default printer with the
// form's title, until the forms are drawn.
//   PrintPatientDataPage, PrintDiaryPage
#include "holdrix/reports/form_prints.h"

#include <cstring>

#include "holdrix/frame/message_box.h"
#include "holdrix/reports/print_page.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"

namespace {

int PrintFormPage(plat::HWND owner, const char* title) {
    using namespace plat;
    PRINT_PAGE_TYPE page;
    if (!OpenPrinterDC(&page, 1)) return 0;  // "Printer DC" was shown
    SetTextAlign(page.printerDc, TA_CENTER | TA_TOP);
    TextOut(page.printerDc, GetDeviceCaps(page.printerDc, HORZRES) / 2, GetDeviceCaps(page.printerDc, VERTRES) / 20,
            title, static_cast<int>(std::strlen(title)));
    ClosePrinterDC(&page, 1);
    ShowMessageBox(owner, "Printing done.", "PRINT", 0);
    return 1;
}

}  // namespace

int PrintPatientDataPage(plat::HWND owner) { return PrintFormPage(owner, "PATIENT ADMISSION"); }
int PrintDiaryPage(plat::HWND owner) { return PrintFormPage(owner, "PATIENT DIARY"); }
