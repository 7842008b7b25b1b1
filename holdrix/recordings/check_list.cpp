// The admission check list.
//   DefaultCheckList, DecodeCheckList, EncodeCheckList, CheckListPath, ReadCheckList,
//   AdmissCheckList, LoadCheckList, SaveCheckList, FreeCheckList
#include "holdrix/recordings/check_list.h"

#include <cstring>
#include <new>

#include "holdrix/base/file_layer.h"
#include "holdrix/base/settings.h"
#include "platform/kernel/file.h"
#include "platform/ui/system_message_box.h"

// Keeps one admission check list in memory and moves it to and from its file as a flat 132-byte
// image. Loading creates a missing file from the defaults, reads it back and publishes the record
// through this pointer. Saving encodes that record, replaces the file and drops the record, so a
// caller loads, edits in place, saves, and must load again before the next save.
IH_ADMISS_CHECK_LIST* AdmissCheckList = nullptr;

IH_ADMISS_CHECK_LIST DefaultCheckList() {
    IH_ADMISS_CHECK_LIST list;
    // Zeroing the whole record first clears the switches not named below, the e-mail flag and the
    // address. The second loop includes both its ends, 9 to 20, so switches 7 and 8 stay 0.
    std::memset(&list, 0, sizeof list);
    for (int k : {kCheckSex, kCheckWeight, kCheckHeight, kCheckRace, kCheckDiary}) list.required[k] = 1;
    for (int k = kCheckCardiacDisease; k <= kCheckMedicineDuring; ++k) list.required[k] = 1;
    return list;
}

// Needs 132 readable bytes: 50 switches, the flag at 50 and 81 address bytes from 51.
void DecodeCheckList(const std::uint8_t* bytes, IH_ADMISS_CHECK_LIST* list) {
    std::memcpy(list->required, bytes, kCheckSwitchCount);
    list->emailFlag = bytes[50];
    std::memcpy(list->email, bytes + 51, kCheckListEmailSize);
}

void EncodeCheckList(const IH_ADMISS_CHECK_LIST& list, std::uint8_t* bytes) {
    std::memcpy(bytes, list.required, kCheckSwitchCount);
    bytes[50] = list.emailFlag;
    std::memcpy(bytes + 51, list.email, kCheckListEmailSize);
}

std::string CheckListPath() { return std::string(Settings ? Settings->CorventaPath : "") + "ih_codes\\chklst.v01"; }

int ReadCheckList(IH_ADMISS_CHECK_LIST* list) {
    const std::string path = CheckListPath();
    FileHandle h = FileOpen(path.c_str(), "rb");
    if (!h) return 0;
    std::uint8_t bytes[kCheckListSize];
    // Asks for one item of 132 bytes, so a partial read does not count as 1 and the caller's
    // record stays untouched.
    const bool whole = FileRead(bytes, kCheckListSize, 1, h) == 1;
    FileClose(h);
    if (!whole) {
        plat::SystemMessageBox("The check list \"" + path + "\" is shorter than " + std::to_string(kCheckListSize) +
                                   " bytes; it was not used.",
                               "ERROR");
        return -1;
    }
    DecodeCheckList(bytes, list);
    return 1;
}

int LoadCheckList() {
    FreeCheckList();
    const std::string path = CheckListPath();
    // Only a list that is not there at all is created: one that exists but cannot be read is
    // never emptied.
    if (!plat::KFileExists(path)) {
        std::uint8_t bytes[kCheckListSize];
        EncodeCheckList(DefaultCheckList(), bytes);
        if (FileReplaceWhole(path.c_str(), bytes, kCheckListSize) != 1) {
            plat::SystemMessageBox("chklst file can't create!", "ERROR");
            return -1;
        }
    }
    IH_ADMISS_CHECK_LIST* list = new (std::nothrow) IH_ADMISS_CHECK_LIST;
    if (!list) {
        plat::SystemMessageBox("[IH_ADMISS_CHECK_LIST] malloc error!", "ERROR");
        return -1;
    }
    const int read = ReadCheckList(list);
    if (read != 1) {
        // 0: there, but it would not open (a short list has been named already).
        if (read == 0) plat::SystemMessageBox("chklst file can't open!", "ERROR");
        delete list;
        return -1;
    }
    // Published only after a whole read; on a failure the pointer stays null, as the free at the
    // start left it.
    AdmissCheckList = list;
    return 1;
}

int SaveCheckList() {
    if (!AdmissCheckList) {
        plat::SystemMessageBox("chklst file can't open!", "ERROR");
        return -1;
    }
    std::uint8_t bytes[kCheckListSize];
    EncodeCheckList(*AdmissCheckList, bytes);
    const int written = FileReplaceWhole(CheckListPath().c_str(), bytes, kCheckListSize);
    // Freed before the result is tested, so no record is held after a failed write either.
    FreeCheckList();
    if (written != 1) {
        plat::SystemMessageBox("chklst file can't open!", "ERROR");
        return -1;
    }
    return 1;
}

void FreeCheckList() {
    delete AdmissCheckList;
    AdmissCheckList = nullptr;
}
