// The narrow device interface of the mass-storage road: what the library asks of a recorder
// that shows itself to the machine as a USB disk.
//   kMakerVendorId                 "Stenvik " (8 characters, the last a blank)
//   ZelMassVendorId                the vendor id of the device behind a drive letter
//   ZEL_MASS_DRIVE                 an open drive: where its verify requests go
//   ZelMassOpenDrive / ZelMassCloseDrive
//   ZelMassSendVerify              one verify request: start sector s, length n sectors
//   ZEL_MASS_VOLUME                the drive's open volume (its file system)
//   ZelMassVolumeOpen / ZelMassVolumeLock / ZelMassVolumeDismount / ZelMassVolumeUnlock /
//   ZelMassVolumeClose
//
// Two backings stand behind these calls:
// - A simulated device, named for a drive by the drive map ("E device = /folder"): the file
//   "vendor" in that folder holds the vendor text the device reports (one trailing line
//   feed is not part of it), and every request is appended to "verify.log" in that folder
//   as one line: "verify S N", "lock", "dismount", "unlock". The drive's own folder from the
//   drive map is its file system.
// - Otherwise the block device that holds the drive's folder: its vendor id is the SCSI
//   vendor text in sysfs, verify requests go to the whole disk as SCSI VERIFY(10) through
//   the SCSI generic pass-through, the device number is the disk's minor number. Linux keeps
//   the file system mounted: lock writes the file system's dirty data out (syncfs),
//   dismount drops the block device's buffers (BLKFLSBUF, which the system may refuse to a
//   plain user), unlock has nothing left to release.
// A drive letter that the drive map does not name has no device.
#pragma once

#include <cstdint>
#include <string>

constexpr const char kMakerVendorId[] = "Stenvik ";

// False when the letter has no device or its vendor id can't be read.
bool ZelMassVendorId(char letter, std::string* vendor);

struct ZEL_MASS_DRIVE {
    int fd = -1;               // the whole disk (block backing)
    std::string log_path;      // the verify log (simulated backing)
    uint32_t device_number = 0;
    bool open = false;
};

// Shows "IOCTL_STORAGE_GET_DEVICE_NUMBER failed!" when the disk behind the letter can't be
// found, "No drive!" when it does not open; false in both cases.
bool ZelMassOpenDrive(char letter, ZEL_MASS_DRIVE* drive);
void ZelMassCloseDrive(ZEL_MASS_DRIVE* drive);
bool ZelMassSendVerify(ZEL_MASS_DRIVE* drive, uint32_t start_sector, uint32_t sectors);

struct ZEL_MASS_VOLUME {
    int fd = -1;               // the drive's folder (block backing)
    std::string disk_node;     // the whole disk's device node (block backing)
    std::string log_path;      // the verify log (simulated backing)
    bool open = false;
};

bool ZelMassVolumeOpen(char letter, ZEL_MASS_VOLUME* volume);
bool ZelMassVolumeLock(ZEL_MASS_VOLUME* volume);
bool ZelMassVolumeDismount(ZEL_MASS_VOLUME* volume);
bool ZelMassVolumeUnlock(ZEL_MASS_VOLUME* volume);
void ZelMassVolumeClose(ZEL_MASS_VOLUME* volume);
