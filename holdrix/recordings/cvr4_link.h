// The CVR-4 recorder link over the serial-over-USB converter (RecorderTypeCode 65).
//   OpenCvr4Link / CloseCvr4Link     the converter, reset, time-outs and drained
//   Cvr4Send / Cvr4Receive / Cvr4Drain
//   ShowCvr4NotConnected             the not-connected message by the ini key Language
//   ReadCvr4Directory                the 8 directory entries (800 bytes) and the count
//   ReadCvr4Recorder                 one record into a new recording
//   SetCvr4RecorderClock             the PC clock into the recorder
//   ProgramCvr4Recorder              clock and patient entry into the recorder
//   Cvr4LastStatus                   the status of the last converter call
//
// Command block (16 bytes, little-endian words): opcode, first argument, second argument,
// a word that keeps its last value.
//   0x5603 sync         then 2 bytes come back
//   0x5602 set clock    first: clock bytes 0-3, second (low 16 bits): clock bytes 4-5
//   0x5301 read sectors first sector, count; then count x 512 bytes come back
//   0x5411 read bytes   offset, length; then length bytes come back
//   0x5412 write bytes  offset, length; then length bytes go out and 2 bytes come back
#pragma once

#include <cstdint>

constexpr std::uint32_t kCvr4Sync = 0x5603;
constexpr std::uint32_t kCvr4SetClock = 0x5602;
constexpr std::uint32_t kCvr4ReadSectors = 0x5301;
constexpr std::uint32_t kCvr4ReadBytes = 0x5411;
constexpr std::uint32_t kCvr4WriteBytes = 0x5412;
constexpr int kCvr4CommandSize = 16;
constexpr int kCvr4SectorsPerRead = 64;
constexpr int kCvr4ProgrammedEntrySize = 100;

int OpenCvr4Link();
void CloseCvr4Link();
int Cvr4Send(const void* buffer, int length);
int Cvr4Receive(void* buffer, int length);
void Cvr4Drain();
void ShowCvr4NotConnected();
int Cvr4LastStatus();

// entries receives a new[] block of 800 bytes that the caller frees (delete[]); the number
// of records 1..8, or -1 when the link does not open or the directory cannot be read.
int ReadCvr4Directory(std::uint8_t** entries);
// entry: the chosen 100-byte directory entry. 1 done, -1 failure.
int ReadCvr4Recorder(const std::uint8_t* entry);
int SetCvr4RecorderClock();
// clock: 6 bytes; patient: the 72-byte patient entry. 1, or -1.
int ProgramCvr4Recorder(const std::uint8_t* clock, const std::uint8_t* patient);
