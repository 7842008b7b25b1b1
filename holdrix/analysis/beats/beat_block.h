// The beat list of the analysis result file and the QRS-mix items, as stored records.
//   BEAT_RECORD / EncodeBeatRecord / DecodeBeatRecord      one beat, 169 bytes
//   BEAT_BLOCK / EncodeBeatBlock / DecodeBeatBlock         18,262 bytes: head + 108 slots
//   QRSMIX_ITEM / EncodeQrsMixItem / DecodeQrsMixItem      one beat of the 'Q' file, 112 bytes
//
// BeatRecord (169 bytes; lead fields repeat per lead, lead 3 only where listed):
//   0 u16 RR word (bits 1-10 RR in samples, 0x0800 pacemaker mark before the beat)
//   2 u16 previous label       4 u16 label word
//   6/8/10 u16 lead 1/2/3 words (shape code, wave flag, noise states)
//   12 u16 class index          14 11 bytes (ST episode codes and ST averages, later stages)
//   25/43/61 lead groups of 18: ST position u8, pre-QRS position u8, isoelectric u16,
//            PR s8, pre-onset s8, 12 ST levels s8
//   79..84 two noise scores per lead   85/86 QRS duration halved   87..89 peak-to-peak
//   90/91 detector value 1      92/93 detector value 3      94..96 morphology code
//   97..102 wave widths (lead 1 at 97, 99, 101; lead 2 at 98, 100, 102)
//   103..114 wave areas s16 (lead 1 at 103, 107, 111; lead 2 at 105, 109, 113)
//   115..117 second post-QRS fit   118/120 post-QRS amplitude s16   122/124/126 third fit s16
//   128 s16 lead 3 post-QRS amplitude   130, 131 u8   132 u32 QRS-mix item (0xFFFFFFFF)
//   136 s16 class number   138 u16 class code   140/141 atrial distance
//   142/143 filtered atrial distance   144/146 s16 ectopy score   148..150 first post-QRS fit
//   151..157 4 x u16 waveform check outputs   159 u8   160 u32 first spike entry
//   164 u8 spike count   165/167 u16 waveform check reason words
//
// BeatBlock (18,262 bytes): 0 u32 base position, 4 u16 records in use (at most 108),
//   6 u16 0, 8 u16 0, 10 108 x 169 record slots.
//
// QRSMIX item (112 bytes): 0 u32 class index, 4 u16 class code word, 6 u16 mark,
//   8 u32 beat position, 12 50 bytes lead 1 waveform, 62 50 bytes lead 2 waveform.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kBeatRecordSize = 169;
constexpr int kBeatSlotsPerBlock = 108;
constexpr int kBeatsPerWrittenBlock = 100;
constexpr std::size_t kBeatBlockHeadSize = 10;
constexpr std::size_t kBeatBlockSize = 18262;
static_assert(kBeatBlockHeadSize + kBeatSlotsPerBlock * kBeatRecordSize == kBeatBlockSize);
constexpr std::size_t kQrsMixItemSize = 112;

// The per-lead group at 25, 43 and 61.
struct BEAT_LEAD_LEVELS {
    std::uint8_t stPosition;
    std::uint8_t preQrsPosition;
    std::uint16_t isoelectric;
    std::int8_t prLevel;
    std::int8_t preOnsetLevel;
    std::int8_t stLevels[12];
};

struct BEAT_RECORD {
    std::uint16_t rrWord;
    std::uint16_t previousLabel;
    std::uint16_t label;
    std::uint16_t leadWord[3];
    std::uint16_t classIndex;
    std::uint8_t bytes14[11];
    BEAT_LEAD_LEVELS levels[3];
    std::uint8_t noiseScore[3];        // 79, 81, 83
    std::uint8_t shapeNoiseScore[3];   // 80, 82, 84
    std::uint8_t qrsDurationHalf[2];   // 85, 86
    std::uint8_t peakToPeak[3];        // 87..89
    std::uint8_t detectorValue1[2];    // 90, 91
    std::uint8_t detectorValue3[2];    // 92, 93
    std::uint8_t morphology[3];        // 94..96
    std::uint8_t waveWidth[2][3];      // [lead][initial, main, terminal]
    std::int16_t waveArea[2][3];       // [lead][initial, main, terminal]
    std::uint8_t postFit2[3];          // 115..117
    std::int16_t postAmplitude[2];     // 118, 120
    std::int16_t postFit3[3];          // 122, 124, 126
    std::int16_t postAmplitudeLead3;   // 128
    std::uint8_t bytes130[2];
    std::uint32_t mixItem;             // 132
    std::int16_t classNumber;          // 136
    std::uint16_t classCode;           // 138
    std::uint8_t atrialDistance[2];    // 140, 141
    std::uint8_t filteredAtrial[2];    // 142, 143
    std::int16_t ectopyScore[2];       // 144, 146
    std::uint8_t postFit1[3];          // 148..150
    std::uint16_t waveCheck[4];        // 151..157
    std::uint8_t byte159;
    std::uint32_t spikeIndex;          // 160
    std::uint8_t spikeCount;           // 164
    std::uint16_t waveReason[2];       // 165, 167
};

void EncodeBeatRecord(const BEAT_RECORD& record, std::uint8_t out[kBeatRecordSize]);
BEAT_RECORD DecodeBeatRecord(const std::uint8_t in[kBeatRecordSize]);

struct BEAT_BLOCK {
    std::uint32_t basePosition;
    std::uint16_t count;
    std::uint16_t spare[2];
    BEAT_RECORD records[kBeatSlotsPerBlock];
};

void EncodeBeatBlock(const BEAT_BLOCK& block, std::uint8_t out[kBeatBlockSize]);
// False when the block's count exceeds its 108 slots (a damaged file); the block is then
// not filled.
bool DecodeBeatBlock(const std::uint8_t in[kBeatBlockSize], BEAT_BLOCK* block);

struct QRSMIX_ITEM {
    std::uint32_t classIndex;  // 0xFFFFFFFF none
    std::uint16_t classCode;   // 0x2000 at creation
    std::uint16_t mark;
    std::uint32_t position;
    std::uint8_t wave[2][50];
};

void EncodeQrsMixItem(const QRSMIX_ITEM& item, std::uint8_t out[kQrsMixItemSize]);
QRSMIX_ITEM DecodeQrsMixItem(const std::uint8_t in[kQrsMixItemSize]);
