// The mass-storage road's requests (see mass_road.h).
//   ZelIsMassStorageRecorder, ZelMassSendToLetter, ZelMassAccessNotice, ZelMassSendParameter
//   ZelMassSyncFlushing, ZelMassSyncQuiet, ZelMassDeviceReport
#include "zeliolib/mass_road.h"

#include "zeliolib/zel_log.h"
#include "zeliolib/zel_path.h"

// Talks to the recorder through verify requests whose start sector carries the message, either a
// command constant or one parameter byte, with a separate length constant for each kind. Single
// notices open and close the drive around one request, while the device report keeps the drive
// open across the file name, the volume steps and the final command. The sync calls send no verify
// requests and only take the volume through open, lock, dismount, unlock and close.
bool ZelIsMassStorageRecorder(char letter) {
    std::string vendor;
    return ZelMassVendorId(letter, &vendor) && vendor == kMakerVendorId;
}

bool ZelMassSendToLetter(char letter, uint32_t start_sector, uint32_t sectors) {
    ZEL_MASS_DRIVE drive;
    if (!ZelMassOpenDrive(letter, &drive)) return false;
    bool sent = ZelMassSendVerify(&drive, start_sector, sectors);
    ZelMassCloseDrive(&drive);
    return sent;
}

// The result is dropped, so a caller can't learn from this call that a notice failed.
void ZelMassAccessNotice(char letter, bool begin) {
    ZelMassSendToLetter(letter, begin ? kVerifyBeginAccess : kVerifyEndAccess, kVerifyCommandLength);
}

bool ZelMassSendParameter(ZEL_MASS_DRIVE* drive, const uint8_t* bytes, std::size_t count) {
    if (!ZelMassSendVerify(drive, kVerifyParameter, kVerifyCommandLength)) return false;
    // Each byte travels as the start sector of its own request: 'A' goes out as sector 65. The
    // first failure stops the loop, with the earlier bytes already sent.
    for (std::size_t i = 0; i < count; ++i)
        if (!ZelMassSendVerify(drive, bytes[i], kVerifyParameterLength)) return false;
    return true;
}

void ZelMassSyncFlushing(char letter) {
    ZelDebugOutput("zelsync2000: enter\n");
    ZEL_MASS_VOLUME volume;
    // A failed open leaves the volume marked closed, so the three steps below fail as well and
    // four errors are reported in all.
    if (!ZelMassVolumeOpen(letter, &volume)) ZelReport("Error", "zelsync2000: Open failed");
    // The steps go on after a failure, as each one still helps the volume.
    if (!ZelMassVolumeLock(&volume)) ZelReport("Error", "zelsync2000: FAILED TO LOCK");
    if (!ZelMassVolumeDismount(&volume)) ZelReport("Error", "zelsync2000: FAILED TO DISMOUNT");
    if (!ZelMassVolumeUnlock(&volume)) ZelReport("Error", "zelsync2000: FAILED TO UNLOCK");
    ZelMassVolumeClose(&volume);
    ZelDebugOutput("zelsync2000: exit\n");
}

void ZelMassSyncQuiet(char letter) {
    ZEL_MASS_VOLUME volume;
    if (!ZelMassVolumeOpen(letter, &volume)) {
        ZelReport("Error", "sync2000: Volume open failed");
        return;
    }
    // Lock comes before dismount so that, on a block device, dirty data is written out before the
    // buffers are dropped. Failures from here on go to the debug output alone.
    if (!ZelMassVolumeLock(&volume)) ZelDebugOutput("sync2000: lock failed\n");
    if (!ZelMassVolumeDismount(&volume)) ZelDebugOutput("sync2000: DISMOUNT FAILED\n");
    if (!ZelMassVolumeUnlock(&volume)) ZelDebugOutput("sync2000: unlock failed\n");
    ZelMassVolumeClose(&volume);
}

int ZelMassDeviceReport(const char* drive_string) {
    ZelDebugOutput("zelGenerateDeviceReport_mass in\n");
    char letter = drive_string ? drive_string[0] : 0;
    ZelDebugOutput("OpenPhysicalDriveFromDriveLetter\n");
    ZEL_MASS_DRIVE drive;
    if (!ZelMassOpenDrive(letter, &drive)) {
        ZelReport("Error", "zelGenerateDeviceReport_mass: Drive open failed");
        ZelDebugOutput("zelGenerateDeviceReport_mass out\n");
        return 1;
    }
    ZelDebugOutput("AssembleAndSendFilename\n");
    ZelPath path{drive_string};
    ZelPathMakeFull(&path);
    std::string name = ZelPathNameExt(path);
    // The count takes in the closing NUL, which marks the end of the name: "A.WAV" makes one
    // command and six parameter requests.
    ZelMassSendParameter(&drive, reinterpret_cast<const uint8_t*>(name.c_str()), name.size() + 1);

    ZEL_MASS_VOLUME volume;
    // A volume that won't open only skips lock, dismount and unlock; the report command is still
    // sent.
    bool volume_open = ZelMassVolumeOpen(letter, &volume);
    if (!volume_open) ZelReport("Error", "zelGenerateDeviceReport_mass: Volume open failed");
    ZelDebugOutput("FSCTL_LOCK_VOLUME\n");
    if (volume_open && !ZelMassVolumeLock(&volume)) ZelDebugOutput("zelGenerateDeviceReport_mass: lock failed\n");
    ZelDebugOutput("FSCTL_DISMOUNT_VOLUME\n");
    if (volume_open && !ZelMassVolumeDismount(&volume))
        ZelDebugOutput("zelGenerateDeviceReport_mass: DISMOUNT FAILED\n");

    ZelDebugOutput("SendVerify\n");
    // Sent after lock and dismount, so that file data those steps write out precedes the command.
    bool sent = ZelMassSendVerify(&drive, kVerifyDeviceReport, kVerifyCommandLength);
    if (!sent) ZelDebugOutput("zelGenerateDeviceReport_mass: SendVerify FAILED\n");
    ZelMassCloseDrive(&drive);
    ZelDebugOutput("FSCTL_UNLOCK_VOLUME\n");
    if (volume_open && !ZelMassVolumeUnlock(&volume)) ZelDebugOutput("zelGenerateDeviceReport_mass: unlock failed\n");
    ZelDebugOutput("CloseHandle\n");
    // Also reached after a failed open, where there is no descriptor to close.
    ZelMassVolumeClose(&volume);
    ZelDebugOutput("GetLogicalDrives\n");
    ZelDebugOutput("zelGenerateDeviceReport_mass out\n");
    // The final command alone decides the result; failed volume steps don't change it.
    return sent ? 0 : 1;
}
