// The sibling monitor's stream files made from recordings, for tests and hx-ventrix.
//   VENTRIX_MAKE         what one patient's stream is made of
//   MakeVentrixStream    writes "stream\rec_SLOT\MMDDhhmm.00001" .. under the folder: each file
//                        the recording header (year since 1900, its first minute's start), the
//                        389-byte patient block (byte 0 imported, u32 4 its minute values, byte 8
//                        closed, byte 12 'U' in the first file, the identity block from byte 12:
//                        name at 13, place of birth at 157, birth year, month and day at 178, 183
//                        and 186; series 1 the minute's heart rate from channel 1), then the
//                        minutes' signal blocks as the recordings hold them; false and a reason
//   VentrixMinuteRate    the heart rate of one minute of samples (a plain peak count)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VENTRIX_MAKE {
    std::string folder;      // the Ventrix path
    int slot = 1;            // 1..8
    std::string name;        // Windows-1250
    std::string place;
    int birth[3] = {0, 0, 0};
    int perFile = 10;        // minutes a file, 1..10
    bool imported = false;
    bool closed = false;
    std::vector<std::string> recordings;  // their minutes, one after the other
};

bool MakeVentrixStream(const VENTRIX_MAKE& make, std::vector<std::string>* files, std::string* error);
std::uint32_t VentrixMinuteRate(const std::vector<std::uint16_t>& samples);
