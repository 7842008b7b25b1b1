// The simulated mass-storage recorder: a device folder that the library's simulated backing
// writes to (zeliolib/mass_device.h), and the recorder's reading of the requests it got.
//   SIM_MASS_STATE       what the recorder did: clock, format, resets, device reports,
//                        access notices, volume syncs, and the requests it could not make out
//   SimMassCreate        makes a device folder with its vendor text and an empty request log
//   SimMassReadLog       the request log's lines
//   SimMassInterpret     the requests in order -> the recorder's state
//
// Device folder: "vendor" (the vendor text) and "verify.log" (one request a line: "verify S N",
// "lock", "dismount", "unlock"). The recorder reads verify requests as its commands: s 7 n 25
// starts a parameter, s 0..255 n 27 adds one byte to it; s 6 n 25 sets the clock from four
// bytes (most significant first), s 4 n 25 formats and s 5 n 25 writes the device report,
// each after a NUL-terminated name; s 3 n 25 resets; s 1 and s 2 (n 25) begin and end an access.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SIM_MASS_STATE {
    bool clock_set = false;
    uint32_t clock = 0;
    int formats = 0;
    std::string format_name;              // the name given with the last format
    int resets = 0;
    std::vector<std::string> reports;     // the name given with each device report
    int accesses = 0;                     // begin-access notices
    int open_accesses = 0;                // begun and not yet ended
    int syncs = 0;                        // lock, dismount, unlock in a row
    std::vector<std::string> problems;    // requests the recorder could not make out
};

// False with the reason in `why` (when given) and nothing left behind when a file can't be
// written whole (a full disk): a folder it made is removed again.
bool SimMassCreate(const std::string& device_folder, const std::string& vendor, std::string* why = nullptr);
std::vector<std::string> SimMassReadLog(const std::string& device_folder);
SIM_MASS_STATE SimMassInterpret(const std::vector<std::string>& lines);
