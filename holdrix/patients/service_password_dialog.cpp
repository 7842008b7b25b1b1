// Dialog 777: the service password under the logo panel. The code is built from the station
// number, so each installation has its own; the panel shows that number as the installation's
// serial number.
//   ServiceCode, StationServiceCode, ServicePasswordDlgProc
#include <cstdint>
#include <string>

#include "holdrix/base/dialog_common.h"
#include "holdrix/base/settings.h"
#include "holdrix/patients/archive_settings.h"
#include "holdrix/patients/service_dialogs.h"
#include "holdrix/recordings/identity_items.h"
#include "holdrix/reports/logo_bitmap.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/messages.h"

long ServiceCode(long station) {
    // Seven digits: 1,000,000 to 9,999,999.
    const long mixed = (station % 9000000 + 9000000) % 9000000;
    return 1000000 + (mixed * 4447 + 2741) % 9000000;
}

namespace {

// [ArchiveDB] Station of params\archive.ini beside the ini file, 1 when absent.
long StationNumber() {
    std::string ini = Settings ? Settings->iniPath : "..\\params\\Corventa.ini";
    const std::size_t slash = ini.find_last_of("\\/");
    ini = (slash == std::string::npos ? std::string() : ini.substr(0, slash + 1)) + "archive.ini";
    return ReadArchiveSettings(ini).station;
}

void DrawPasswordLogo(plat::HWND, int controlId, const plat::DRAWITEMSTRUCT* item) {
    if (controlId != IDC_LOGO_PANEL || !item || !item->hDC) return;
    DrawLogoPanel(item->hwndItem, static_cast<plat::HDC>(item->hDC), static_cast<std::uint32_t>(StationNumber()));
}

}  // namespace

long StationServiceCode() { return ServiceCode(StationNumber()); }

plat::INT_PTR ServicePasswordDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG:
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            int code = 0;
            const bool number = GetItemNumber(dialog, IDC_CODE_TEXT, &code);
            EndDialog(dialog, number && code == StationServiceCode() ? 1 : 0);
            return 1;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return 1;
        }
        return 0;
    default:
        return DialogTail(dialog, message, wParam, lParam, DIALOG_TAIL{-1, IDCANCEL, DrawPasswordLogo});
    }
}
