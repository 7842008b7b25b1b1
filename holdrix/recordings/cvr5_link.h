// The CVR-5 recorder link over libusb 0.1 (RecorderTypeCode 64).
//   FindUsbDevice                    the first device with the vendor and product ids
//   OpenCvr5Link / CloseCvr5Link     configuration 1, interfaces 0 and 1
//   Cvr5ReadSectors / Cvr5WriteSector / Cvr5SetClock   the three commands
//   ReadCvr5Directory, ReadCvr5Recorder, SetCvr5RecorderClock, ProgramCvr5Recorder
//
// Command (9 bytes, little-endian): byte 0 opcode, bytes 1-4 and 5-8 two words, sent to
// endpoint 1; sector data comes in on endpoint 0x82. Every transfer waits at most 5 s.
//   1 read sectors   first sector, count; then count x 512 bytes in
//   2 write sectors  sector, 1; then 512 bytes out
//   3 set clock      bytes 1-6 the clock value
// Directory: entry i is the first 100 bytes of sector i (0..7); the patient goes to sector 9.
#pragma once

#include <cstdint>

#include "platform/devices/device_ops.h"

constexpr std::uint16_t kCvr5Vendor = 0x6489;
constexpr std::uint16_t kCvr5Product = 0x9305;
constexpr int kCvr5CommandSize = 9;
constexpr int kCvr5SectorsPerRead = 32;
constexpr int kCvr5OutEndpoint = 1;
constexpr int kCvr5InEndpoint = 0x82;
constexpr int kCvr5TimeoutMs = 5000;
constexpr std::uint32_t kCvr5PatientSector = 9;
constexpr std::uint8_t kCvr5OpRead = 1;
constexpr std::uint8_t kCvr5OpWrite = 2;
constexpr std::uint8_t kCvr5OpClock = 3;

plat::UsbHandle FindUsbDevice(std::uint16_t vendor, std::uint16_t product);
int OpenCvr5Link();
void CloseCvr5Link();
// true only when every byte moved.
bool Cvr5ReadSectors(std::uint8_t* buffer, std::uint32_t first, int count);
bool Cvr5WriteSector(const std::uint8_t* buffer, std::uint32_t sector);
bool Cvr5SetClock(const std::uint8_t* clock);

int ReadCvr5Directory(std::uint8_t** entries);
int ReadCvr5Recorder(const std::uint8_t* entry);
int SetCvr5RecorderClock();
int ProgramCvr5Recorder(const std::uint8_t* clock, const std::uint8_t* patient);
