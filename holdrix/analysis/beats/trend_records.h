// The stored records of the trend part of the analysis result file, each beside its codec.
//   MINUTE_RECORD / EncodeMinuteRecord / DecodeMinuteRecord     35 bytes, 1,500 at header word 197
//   EncodeByteRow / EncodeWideRow / DecodeWideRow               1,500-minute rows of u8 / u16
//   HRV_TIME_BLOCK / EncodeHrvTimeBlock / DecodeHrvTimeBlock    127,836 bytes at header word 177
//   EmptyHrvTimeBlock                                           the pattern the TREND stage lays
//   EXTREMES_BLOCK / EncodeExtremesBlock / DecodeExtremesBlock  360 bytes at header word 181
//   kSpectraSize                                                the RR spectra, zeros until END
//
// MinuteRecord (little-endian):
//   0   u16       beats counted in the minute (heart-rate clock, modulo 256); 0 no beats
//   2   u16       maximum heart rate            4   u16   mean heart rate
//   6   u16       minimum heart rate            8   11 x u16  event counters (EVENT stage)
//   30  u16       pacemaker value               32/33/34  u8  second ST row of lead 1/2/3
//
// HrvTimeBlock (u32 words): 0 hour count; 4 eight tables of 26 words (NN count, mean NN,
//   SDNN, SDANN / SDNN index, SDNN index / SDANN, NN50, pNN50, rMSSD: [0] the recording,
//   [1 + h] clock hour h); 836 RR histogram (250); 1836 NN histogram (250); 2836 RR pairs
//   (125 x 125); 65336 NN pairs (125 x 125).
//
// ExtremesBlock: 90 u32 words, numbered 0..89 (the event stage's extremes and totals).
#pragma once

#include <cstddef>
#include <cstdint>

#include "holdrix/analysis/beats/analysis_file.h"

constexpr int kTrendMinutes = 1500;
constexpr std::size_t kByteRowSize = 1500;
constexpr std::size_t kWideRowSize = 3000;

struct MINUTE_RECORD {
    std::uint16_t beats;
    std::uint16_t maxRate;
    std::uint16_t meanRate;
    std::uint16_t minRate;
    std::uint16_t eventCounters[11];
    std::uint16_t pacemaker;
    std::uint8_t stSecondRow[3];
};
static_assert(8 + 2 * 11 + 2 + 3 == kMinuteRecordSize);

void EncodeMinuteRecord(const MINUTE_RECORD& record, std::uint8_t out[kMinuteRecordSize]);
MINUTE_RECORD DecodeMinuteRecord(const std::uint8_t in[kMinuteRecordSize]);

void EncodeWideRow(const std::uint16_t row[kTrendMinutes], std::uint8_t out[kWideRowSize]);
void DecodeWideRow(const std::uint8_t in[kWideRowSize], std::uint16_t row[kTrendMinutes]);

constexpr int kHrvTables = 8;
constexpr int kHrvTableWords = 26;
constexpr int kHrvHistogramBins = 250;
constexpr int kHrvGridSide = 125;
constexpr std::size_t kHrvTimeBlockSize = 127836;

struct HRV_TIME_BLOCK {
    std::uint32_t hourCount;
    std::uint32_t tables[kHrvTables][kHrvTableWords];
    std::uint32_t rrHistogram[kHrvHistogramBins];
    std::uint32_t nnHistogram[kHrvHistogramBins];
    std::uint32_t rrPairs[kHrvGridSide][kHrvGridSide];
    std::uint32_t nnPairs[kHrvGridSide][kHrvGridSide];
};
static_assert(4 * (1 + kHrvTables * kHrvTableWords + 2 * kHrvHistogramBins + 2 * kHrvGridSide * kHrvGridSide) ==
              kHrvTimeBlockSize);

void EncodeHrvTimeBlock(const HRV_TIME_BLOCK& block, std::uint8_t* out);  // kHrvTimeBlockSize bytes
void DecodeHrvTimeBlock(const std::uint8_t* in, HRV_TIME_BLOCK* block);
// Word 0 = 0, every table word 0xFFFFFFFF (no value), histograms and grids 0.
void EmptyHrvTimeBlock(HRV_TIME_BLOCK* block);

constexpr int kExtremesWords = 90;
constexpr std::size_t kExtremesSize = 360;
static_assert(4 * kExtremesWords == kExtremesSize);

struct EXTREMES_BLOCK {
    std::uint32_t words[kExtremesWords];
};

void EncodeExtremesBlock(const EXTREMES_BLOCK& block, std::uint8_t out[kExtremesSize]);
EXTREMES_BLOCK DecodeExtremesBlock(const std::uint8_t in[kExtremesSize]);

// 1,500 rows of 256 u16 bins.
constexpr std::size_t kSpectraSize = 768000;
static_assert(kTrendMinutes * 256 * 2 == kSpectraSize);
