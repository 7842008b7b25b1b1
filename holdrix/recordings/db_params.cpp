// The database parameters.
//   DefaultDbParams, DbParamsPath, DbParams, LoadDbParams, SaveDbParams, FreeDbParams,
//   GetHoldingDays
#include "holdrix/recordings/db_params.h"

#include <cstring>
#include <new>

#include "holdrix/base/file_layer.h"
#include "holdrix/base/settings.h"
#include "platform/kernel/file.h"
#include "platform/ui/system_message_box.h"

// Keeps one parameter record in memory between a load and a save. Loading replaces the held
// record, and saving writes it out and frees it, so each save needs a load before it. The holding
// days are read through the same load and release.
IH_DB_PARAMS* DbParams = nullptr;

IH_DB_PARAMS DefaultDbParams() {
    IH_DB_PARAMS params;
    std::memset(&params, 0, sizeof params);
    params.bytes[0] = kDefaultHoldingDays;
    return params;
}

std::string DbParamsPath() { return std::string(Settings ? Settings->CorventaPath : "") + "ih_codes\\dbpars.v01"; }

int LoadDbParams() {
    // The old record goes first, so after any failure below DbParams is null rather than stale.
    FreeDbParams();
    const std::string path = DbParamsPath();
    // Only a record that is not there at all is created: one that exists but cannot be read
    // is never replaced.
    if (!plat::KFileExists(path)) {
        const IH_DB_PARAMS defaults = DefaultDbParams();
        if (FileReplaceWhole(path.c_str(), defaults.bytes, kDbParamsSize) != 1) {
            plat::SystemMessageBox("db-params file can't create!", "ERROR");
            return -1;
        }
    }
    IH_DB_PARAMS* params = new (std::nothrow) IH_DB_PARAMS;
    if (!params) {
        plat::SystemMessageBox("[IH_DB_PARAMS] malloc error!", "ERROR");
        return -1;
    }
    FileHandle h = FileOpen(path.c_str(), "rb");
    if (!h) {
        plat::SystemMessageBox("db-params file can't open!", "ERROR");
        delete params;
        return -1;
    }
    const bool whole = FileRead(params->bytes, kDbParamsSize, 1, h) == 1;
    FileClose(h);
    if (!whole) {
        plat::SystemMessageBox("The database parameters \"" + path + "\" are shorter than " +
                                   std::to_string(kDbParamsSize) + " bytes; they were not used.",
                               "ERROR");
        delete params;
        return -1;
    }
    // Set only after a complete read, so callers find either null or all 203 bytes.
    DbParams = params;
    return 1;
}

int SaveDbParams() {
    if (!DbParams) return -1;
    const std::string path = DbParamsPath();
    const int written = FileReplaceWhole(path.c_str(), DbParams->bytes, kDbParamsSize);
    // The record is freed whether or not the write succeeded: edits are gone after a failure, and
    // a second save without a new load returns -1 with no message.
    FreeDbParams();
    if (written != 1) {
        plat::SystemMessageBox("db-params file can't open!", "ERROR");
        return -1;
    }
    return 1;
}

void FreeDbParams() {
    delete DbParams;
    DbParams = nullptr;
}

// Loads afresh and frees afterwards, so a record the caller was editing in DbParams is dropped. Do
// not call it between LoadDbParams and SaveDbParams.
int GetHoldingDays() {
    if (LoadDbParams() != 1) return kDefaultHoldingDays;
    const int days = DbParams->bytes[0];
    FreeDbParams();
    // A stored 2 or 91 gives 10, so the result stays within 3-90 whatever the file holds.
    return days >= kMinHoldingDays && days <= kMaxHoldingDays ? days : kDefaultHoldingDays;
}
