// The QRS mixer: every accepted detection is measured on each lead; the beat three
// detections behind it is decided, filed under its shape codes, added to the template
// sums and the QRS-mix items, and written as a BeatRecord into the beat blocks of the
// analysis result file. Also the run steps around it: the file's start, the end of the
// beat list, and the pacemaker spike list that the driver fills while it reads.
//   kQrsMixCapacity, kQrsMixFullCount, kGapLimit, kNoMarker
//   QRSMIX_LIST             the items of a run, in large pages
//   PACER_SPIKE_LIST        spike positions (bits 0-23) and five flag bits (27-31)
//   QRS_MIXER               the mixer's state of one run (heap: holds a whole beat block)
//   InitQrsMixer            the state before the detection stage
//   SaturateSigned          a difference limited to a signed byte (+/-125 beyond 119)
//   DetectionHandoff        the detector's hand-off: QRS_MIX, then the slot ring moves on
//   QRS_MIX                 one detection
//   StartAnalysisFile       header, 388-byte block and minute records of a new result file
//   EndBeatList             the last block, the spike list and the final header
//   WriteQrsMixItems        the items as the 'Q' file holds them
#pragma once

#include <cstdint>
#include <vector>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/analysis/beats/beat_block.h"
#include "holdrix/analysis/beats/detection_channel.h"
#include "holdrix/analysis/beats/large_page_allocator.h"
#include "holdrix/base/file_layer.h"
#include "platform/ui/ui_types.h"

constexpr std::uint32_t kQrsMixCapacity = 220000;
constexpr std::uint32_t kQrsMixFullCount = 219998;  // more than this: "Too many QRS detected!"
constexpr std::uint32_t kGapLimit = 1000;           // the longest RR a record holds
constexpr std::uint32_t kNoMarker = 0xFFFFFFFFu;
constexpr std::uint32_t kSpikePositionMask = 0x00FFFFFFu;
constexpr std::uint32_t kSpikeFlagMask = 0xF8000000u;

// The QRS-mix items of a run, in large pages.
using QRSMIX_LIST = std::vector<QRSMIX_ITEM, LargePageAllocator<QRSMIX_ITEM>>;

struct PACER_SPIKE_LIST {
    std::vector<std::uint32_t> entries;  // capacity fixed by the driver (4 x blocks + 410 bytes)
    std::uint32_t count = 0;
    std::uint32_t readIndex = 0;         // entries before it are attached to beats
};

struct QRS_MIXER {
    DETECTION_CHANNEL* channel;
    FileHandle file;                   // the analysis result file being written
    plat::HWND owner;
    bool writeFailed;                  // a block could not be written
    // the beat list
    BEAT_RECORD held;                  // built, not yet placed in a block
    bool holding;
    std::uint32_t lastEmitted;         // position of the last emitted beat
    BEAT_BLOCK block;
    std::uint16_t blockCount;
    std::uint32_t blocksWritten;
    std::uint8_t blockBytes[kBeatBlockSize];  // the encoded block being written
    std::uint32_t pacerMarker;         // set by the block reader; kNoMarker none
    std::uint16_t lastRr;              // newest RR of the detection being mixed
    std::uint32_t sampleBase;          // the recording's sample where the detector's count began
    // the QRS-mix items (allocated by the driver; empty: no list)
    QRSMIX_LIST* mixItems;
    std::uint32_t mixCount;
    bool tooManyShown;                 // "Too many QRS detected!" shown in this run
    PACER_SPIKE_LIST* spikes;
    // the filter-set switch-over
    std::uint32_t switchCounter;       // 9,121 .. 9,128
    bool secondFilterAllowed;          // see SwitchOverFilterSet
    std::uint32_t blockCountOfRun;
    // counts for the caller
    std::uint32_t detections;          // QRS_MIX calls
    std::uint32_t beatsEmitted;        // records placed in blocks (fillers included)
    std::uint32_t fillers;
};

// State of a new run; the mixer writes to `file`, messages go to `owner`.
void InitQrsMixer(QRS_MIXER* m, DETECTION_CHANNEL* ch, FileHandle file, plat::HWND owner,
                  QRSMIX_LIST* mixItems, PACER_SPIKE_LIST* spikes, std::uint32_t blockCount);

std::int8_t SaturateSigned(int value);

// BeatHandoff of the detection channel; user is the QRS_MIXER.
void DetectionHandoff(DETECTION_CHANNEL* ch, const DETECTION& beat, void* user);

// ringPos / secondPos: ring positions of the detection; position: its sample index in the
// recording.
void QRS_MIX(QRS_MIXER* m, std::uint16_t ringPos, std::uint16_t secondPos, std::uint32_t position);

// Called after each lead's measurement: points both banks at the second detection set
// while the run's counter is below 9,128 and the recording holds more than 41 blocks.
// That set is a smoothing low-pass that loses the QRS complexes (record 100: about 1% of
// the beats found), so a full analysis leaves it off (secondFilterAllowed false) and the
// detection set chosen by the parameters stays in use for the whole run.
void SwitchOverFilterSet(QRS_MIXER* m);

// The head of a new result file at offset 0 of `file`; the file position ends at the
// beat-list start. False when a write failed.
bool StartAnalysisFile(FileHandle file, ANALYSIS_FILE_HEADER* header);

// The last block (with its true count, 0 included), the attached spike entries and the
// header words 5, 9 and 242, rewritten at offset 0. False when a write failed or the
// spike buffer could not be allocated ("malloc error!").
bool EndBeatList(QRS_MIXER* m, ANALYSIS_FILE_HEADER* header, std::uint32_t spikeTotal);

// count x 112 bytes. False when a write failed.
bool WriteQrsMixItems(FileHandle file, const QRSMIX_LIST& items, std::uint32_t count);
