// Drive types as the discovery sees a drive letter's root.
//   kDrive...          1 no root (the drive map names no existing folder), 3 fixed, 5 CD-ROM
//                      (ISO 9660 or UDF), 6 RAM disk (ramfs)
//   ZelGetDriveType
#pragma once

enum { kDriveNoRoot = 1, kDriveFixed = 3, kDriveCdRom = 5, kDriveRamDisk = 6 };

int ZelGetDriveType(char letter);
