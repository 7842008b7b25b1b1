// First open and open date.
//   RunPatientIdDialog, RunPatientIdDialogModal, FirstOpenRecord, StampRecordOpenDate
#include "holdrix/recordings/first_open.h"

#include <cstring>
#include <string>

#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/ih_tab.h"
#include "holdrix/recordings/info_block.h"
#include "holdrix/recordings/patient_id_dialog.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/clock.h"
#include "platform/ui/resources.h"

namespace {

// Dialog 759 on the identity copy; a missing template counts as a cancel.
int RunPatientIdDialogModal(std::uint8_t* identity) {
    PatientIdBlock = identity;
    plat::INT_PTR result = RunDialog(plat::GetModuleHandle(nullptr), IDD_PATIENT_ID, nullptr, PatientIdDlgProc);
    PatientIdBlock = nullptr;
    return result == 1 ? 1 : 0;
}

constexpr std::uint8_t kStateOpened = 'Q';
constexpr std::uint8_t kStateOpenedFromStar = 'R';
constexpr std::uint8_t kLastRecorderFormat = 80;

int DayOfYear(int year, int month, int day) {
    static const int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int m = month < 1 ? 1 : month > 12 ? 12 : month;
    return before[m - 1] + (leap && m > 2 ? 1 : 0) + day - 1;
}

}  // namespace

PatientIdDialogRunner RunPatientIdDialog = RunPatientIdDialogModal;

// Both writers go through the working files: a record that is loaded already (a reload after
// its analysis) is written back from its working copy, which must hold what they write.
int FirstOpenRecord(const char* path, bool askPatientId) {
    FileHandle h = xFileOpen(path, "r+b");
    if (!h) return -1;
    std::uint8_t header[kRecordHeaderSize];
    if (xFileRead(header, kRecordHeaderSize, 1, h) != 1 || header[0] > kLastRecorderFormat) {
        xFileClose(h);
        return 1;
    }
    header[0] = header[0] == '*' ? kStateOpenedFromStar : kStateOpened;
    if (xFileSeek(h, 0, 0) != 0 || f_FileWrite(header, kRecordHeaderSize, 1, h) != 1) {
        xFileClose(h);
        return -1;
    }
    // An old-layout file has no info block to hold the identity.
    if (!askPatientId || GetU16(header + 10) != 0) {
        xFileClose(h);
        return 1;
    }
    // Only the identity block changes, so only it is written back: a recording converted
    // from an older version has a shorter info block, and its signal follows the table.
    const long identityOffset = kInfoBlockOffset + static_cast<long>(kIbIdentityBlock);
    std::uint8_t identity[kIdentityBlockSize];
    if (xFileSeek(h, identityOffset, 0) != 0 || xFileRead(identity, kIdentityBlockSize, 1, h) != 1) {
        xFileClose(h);
        ReportRecordError(std::string("The recording \"") + path + "\" has no complete info block.");
        return -1;
    }
    int result = 1;
    if (RunPatientIdDialog(identity) == 1) {
        if (xFileSeek(h, identityOffset, 0) != 0 || f_FileWrite(identity, kIdentityBlockSize, 1, h) != 1) result = -1;
    }
    xFileClose(h);
    return result;
}

int StampRecordOpenDate(const char* path) {
    FileHandle h = xFileOpen(path, "r+b");
    if (!h) return -1;
    std::uint8_t head[kSummaryHeadSize];
    int result = -1;
    if (xFileSeek(h, kInfoBlockOffset, 0) == 0 && xFileRead(head, kSummaryHeadSize, 1, h) == 1) {
        plat::LocalTime now = plat::GetLocalTime();
        PutU16(head + 9, static_cast<std::uint16_t>(now.year - 1900));
        PutU16(head + 11, static_cast<std::uint16_t>(DayOfYear(now.year, now.month, now.day)));
        if (xFileSeek(h, kInfoBlockOffset, 0) == 0 && f_FileWrite(head, kSummaryHeadSize, 1, h) == 1) result = 1;
    }
    xFileClose(h);
    return result;
}
