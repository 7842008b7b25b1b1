// Making a simulated EZ-USB recorder folder (ezusb_sim.h gives its layout).
//   EZ_MAKE_OPTIONS     ready status, full memory, pulled cable, rate, numbers
//   EncodeOkaBlock      one minute of samples (writer values 0..511) in the Oka-I block
//                       coding: minute value, start value, then '1' + 8-bit delta or '0' +
//                       count + base and 2-bit steps
//   MakeOkaRecorder     the Oka-I memory map of one record: header, tables, blocks
//   MakeBrevelDevice    a memory image behind either ready status
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/recsim/sim_maker.h"

struct EZ_MAKE_OPTIONS {
    unsigned status = 0x8915;       // Brevel: 0x8900 (base 0x10000) or 0x8915 (base 0x20000)
    bool full = false;              // Brevel: end address 0xFFFFFFFF, the memory filled to its top
    int pullAtPercent = -1;         // the cable is pulled once a read reaches this share of the data
    long long rate = 0;             // memory bytes a second (0: unthrottled)
    std::uint16_t recorderNumber = 6015;
    std::uint16_t recordNumber = 1;
};

std::vector<std::uint8_t> EncodeOkaBlock(const std::int16_t* samples, int count, std::uint16_t minuteValue);
// The record's channels 1 and 2 and its spike marks; whole minutes only.
bool MakeOkaRecorder(const std::string& folder, const EZ_MAKE_OPTIONS& options, const SIM_RECORD& record,
                     std::string* error, int* minutes = nullptr);
// image: the bytes from the memory base on (its first 126 bytes the header; the u32 at 1
// is set to the end address). The length copied is the image's (the full memory with
// options.full).
bool MakeBrevelDevice(const std::string& folder, const EZ_MAKE_OPTIONS& options, std::vector<std::uint8_t> image,
                      std::string* error, std::vector<std::uint8_t>* stored = nullptr);
