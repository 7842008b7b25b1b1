// The recording writer: turns a stream of samples (up to six streams) into a new
// recording file in the plain block form. Every recorder link and the card import write
// through it.
//   COMPRESS_PARAMS    the writer's parameter block
//   CompressOpen       creates the dated recording with its header and a new info block
//   CompressOpenConverted / CompressOutputHandle   the same for a converted "*.sd91" file
//   CompressOpenRefusal  why the last open failed (the writer showed it)
//   CompressWrite      takes one sample of every stream; one block per stream a minute
//   CompressClose      ends the file (an unfinished last minute is not written); a download's
//                      file then takes its dated name: -1 when a cancel came first (the file
//                      is deleted) or the name was refused (the file stays for recovery)
//   CompressMarkNoSignal   the samples written from now on are (or no longer are) a stretch
//                      without signal: a segment word in the minute's pacemaker block
//   CompressMinuteStartValues   the values a minute's channel blocks begin from
//   CompressCloseFile  closes the output when open (the cancel of a download)
//   MendCutRecording   a download whose run was killed before its close: the data end set
//                      behind its last whole minute, the torn rest cut off
#pragma once

#include <cstdint>
#include <string>

#include "holdrix/base/file_layer.h"
#include "platform/kernel/clock.h"

constexpr int kSamplesPerSecond = 125;
constexpr int kSamplesPerMinute = 7500;
constexpr int kStreamCount = 6;
constexpr int kMaxSampleStep = 100;          // channel samples move at most this far per sample
constexpr int kPacerPositionLimit = 8484;    // bytes of spike positions kept a minute
constexpr int kPart1Size = 8504;
constexpr int kPart2Size = 4000;

enum StreamIndex { kStreamCh1 = 0, kStreamCh2, kStreamCh3, kStreamPacer, kStream5, kStream6 };

struct COMPRESS_PARAMS {
    std::uint32_t streamFlags[kStreamCount];  // 1 = enabled
    std::uint8_t stateByte;                   // the recorder's record state (0xFF: still open)
    std::uint16_t recorderNumber;
    std::uint16_t recordNumber;
    std::uint16_t recordingParams[3];         // the header's amplitude scale words
    std::uint16_t start[5];                   // year (four digits), month, day, hour, minute
    std::uint32_t formatMark;                 // 1000001 downloads, 1000000 converted files
};

constexpr std::uint32_t kFormatMarkDownload = 1000001;
constexpr std::uint32_t kFormatMarkConverted = 1000000;

// 1, or -1 when the block cannot be allocated or the file cannot be created (a recording
// already standing under the dated name is never overwritten).
int CompressOpen(const COMPRESS_PARAMS* params);
// As CompressOpen for a converted outside-reader file: the name is
// "YYMMDDhhmm_NNNN.xSS" in the data folder (NNNN the recorder number, SS the second of
// the start), the 6,103-byte admission table goes into the info block and its texts at
// table offsets 5, 46 and 67 into the header's text fields; header byte 24 is 0.
int CompressOpenConverted(const COMPRESS_PARAMS* params, const std::uint8_t* table, const plat::LocalTime& start);
// Why the last CompressOpen or CompressOpenConverted failed (shown in its box already), or
// an empty text after an open that succeeded.
std::string CompressOpenRefusal();
// The open output (0 when none): the conversion copies its blocks through it.
FileHandle CompressOutputHandle();
// Samples are 16-bit; spike and event mark the sample; value is the status byte. 1, or -1
// when the output is not open or a block could not be written.
int CompressWrite(std::uint16_t ch1, std::uint16_t ch2, std::uint16_t ch3, std::uint16_t spike,
                  std::uint16_t event, std::uint16_t stream5, std::uint16_t stream6, std::uint8_t value);
// Marks the samples written from the next one on as a stretch without signal (on) or ends
// that stretch (off): a segment word (bit 15 the state, bits 14..0 the sample within the
// minute) in the minute's pacemaker block, and bit 7 of head byte 11 in the pacemaker block
// of each minute that starts inside the stretch. A recording with any marked stretch is
// closed with state byte 'R', whose segment words the block readers honour. 1, or -1 when
// the output is not open, has no pacemaker stream, or the minute holds no more words.
int CompressMarkNoSignal(bool on);
constexpr std::uint16_t kSegmentMarked = 0x8000;
// At a minute's start (before its first sample), the minute's channel blocks begin from these
// values (their blocks' start value), so that its first samples take no steps to reach them:
// a minute without signal begins on the zero line, the minute behind it on its own signal.
// 1, or -1 when the output is not open or a minute has begun.
int CompressMinuteStartValues(std::uint16_t ch1, std::uint16_t ch2, std::uint16_t ch3);
int CompressClose();
int CompressCloseFile();
// A writer's recording left without its data end (the run that wrote it was killed before
// CompressClose). -1 when `path` is no writer's recording or cannot be mended; 0 when it is
// whole (its data end is set); else 1: the data end now stands behind the last minute whose
// blocks are all there, the bytes behind it are cut off, and `minutes` holds the minutes kept
// (0, the file left as it was, when not even its header and info block were written).
int MendCutRecording(const char* path, int* minutes);
