// The drive map: which folder stands for each drive letter.
//   ZelDriveMapFile   the map file in force: the file named by ZELIOLIB_DRIVE_MAP, else
//                     "zeliolib.drives" beside the library
//   ZelDriveFolder    the folder mapped to a drive letter, "" when the map names none
//   ZelDriveDevice    the simulated mass-storage device folder of a drive letter, "" when none
//
// The map is a text file of lines "E = /media/recorder" (the letter may carry its colon);
// blank lines and lines starting with '#' or ';' are skipped. A line "E device = /folder"
// puts a simulated mass-storage device behind drive E (see mass_device.h); without one, a
// drive's device is the block device that holds its folder. The map is read again whenever
// the file changes. A line that can't be read is reported once and skipped.
#pragma once

#include <string>

std::string ZelDriveMapFile();
std::string ZelDriveFolder(char letter);
std::string ZelDriveDevice(char letter);
