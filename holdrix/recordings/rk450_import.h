// The RK450 memory card: its record-library record ("Stenvik.res") read through the Wavrec
// exports and resampled to the recording writer's 125 samples a second.
//   OpenWavrecRecord     opens the record (offering a repair of a record cut short), its
//                        "default" signal stream, its "Info", "Events" and "Pacer" streams;
//                        0, or -1 after a message
//   ReadWavrecChunk      the next 4,096 frames into the rings, scaled and limited, with the
//                        marks of the "Pacer" and "Events" annotations; the frames read
//   CloseWavrecRecord    annotation streams, signal stream, record, in that order; 1
//   Rk450ScaleWord       the first amplitude scale word by sample rate and gain; 0 for a gain
//                        outside 0.5, 1, 2 and 4 (within 0.001)
//   Rk450ScaleShift      the record's scale divisor as a power of two: 2^(bits - 9)
//   ImportRk450Card      (file_imports.h)
//
// Source samples are the library's unsigned ADU of `bits` bits, channel-major as the library
// gives them; each enters divided by 2^(bits - 9) (the writer's 0..511 around 256) and limited
// to its channel's previous value ±60. Output sample n sits at source position n × rate / 125,
// its value interpolated linearly between the two source samples around it; it exists while
// n × rate / 125 ≤ length − 1.
#pragma once

#include <cstdint>

constexpr int kRk450ChunkFrames = 4096;
constexpr int kRk450RingSize = 16384;
constexpr int kRk450StepLimit = 60;
constexpr std::uint8_t kRk450PacerMark = 100;
constexpr std::uint8_t kRk450EventMark = 120;
constexpr std::uint8_t kRk450Status = 200;

int OpenWavrecRecord(const char* path);
int ReadWavrecChunk();
int CloseWavrecRecord();
std::uint16_t Rk450ScaleWord(int rate, double gain);
int Rk450ScaleShift(int bits);
