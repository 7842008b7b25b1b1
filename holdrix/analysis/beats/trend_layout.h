// Where the trend part of the analysis result file lies: the rows by header word, their
// sizes and the values a minute without data keeps, the sections behind them, and the
// header image the rhythm stages read and write by header byte offset ("header word N").
//   TrendWord                  the header words of the rows and sections (9 .. 185)
//   StRowWord                  lead 1..3, stored row 0..5 -> its header word
//   TrendSectionSize           bytes of the section at a header word (9 .. 181)
//   TrendRowInitial            the byte a minute without data keeps in a byte row
//   kTrendRowsSize             rows 9 .. 169 laid one after another
//   HeaderWord / SetHeaderWord the u32 at a header byte offset
//   ReadResultHeader / WriteResultHeader   the 338-byte image and the file's size
//   LayTrendSections           a first run's offsets: words 9 .. 181 one after another, 185 behind
//   TrendSectionInFile         a section's offset is set and the section lies inside the file
//   RESULT_SECTION / ListResultSections   every section of a result file in offset order
//
// Rows from header word 9 (1,500 bytes, one per minute, unless said; initial value):
//   9 mean, 13 minimum, 17 maximum heart rate (0); 21 V beats (0); 25 SVES row (0);
//   29 block map (0); 33, 37, 41 three rows of 1,500 u16 (0xFFFF); 45 .. 113 the ST rows,
//   six a lead, the first three 126, the last three 0; 117, 121, 125, 129 pacemaker-spike
//   class rows (0); 133, 137, 141 QT of leads 1..3 (254); 145, 149 lead-1 signal measure
//   minimum, maximum; 153, 157 lead 2 (0); 161 fibrillation minute (0); 165 pacemaker value
//   (0); 169 artefact beats (0).
// Behind the last row: 173 RR spectra (768,000), 177 HRV block (127,836), 181 extremes
//   block (360); 185 receives the offset behind them (the template and class tables).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/base/file_layer.h"

namespace TrendWord {
constexpr int kMeanRate = 9;
constexpr int kMinRate = 13;
constexpr int kMaxRate = 17;
constexpr int kVBeats = 21;
constexpr int kSvesRow = 25;
constexpr int kBlockMap = 29;
constexpr int kEndRow1 = 33;
constexpr int kEndRow3 = 41;
constexpr int kStFirst = 45;
constexpr int kStLast = 113;
constexpr int kPacerC000 = 117;
constexpr int kPacer8000 = 121;
constexpr int kPacer0000 = 125;
constexpr int kPacer4000 = 129;
constexpr int kQtLead1 = 133;
constexpr int kMeasure1Min = 145;
constexpr int kMeasure1Max = 149;
constexpr int kMeasure2Min = 153;
constexpr int kMeasure2Max = 157;
constexpr int kFibrillation = 161;
constexpr int kPacemaker = 165;
constexpr int kArtefacts = 169;
constexpr int kSpectra = 173;
constexpr int kHrvBlock = 177;
constexpr int kExtremes = 181;
constexpr int kTables = 185;
constexpr int kTemplates2 = 189;
constexpr int kClassTable = 193;
constexpr int kMinuteRecords = 197;
constexpr int kEventSection = 205;
}  // namespace TrendWord

constexpr int StRowWord(int lead, int storedRow) { return TrendWord::kStFirst + 24 * (lead - 1) + 4 * storedRow; }
static_assert(StRowWord(3, 5) == TrendWord::kStLast);

std::size_t TrendSectionSize(int word);
std::uint8_t TrendRowInitial(int word);
// Bytes of rows 9 .. 169 laid one after another (a first run's layout).
constexpr std::size_t kTrendRowsSize = 38 * 1500 + 3 * 3000;
// Offset of a row inside the rows laid one after another from word 9.
std::size_t TrendRowOffset(int word);

std::uint32_t HeaderWord(const std::uint8_t* header, int word);
void SetHeaderWord(std::uint8_t* header, int word, std::uint32_t value);

// False when the header cannot be read (or the file is shorter than a header).
bool ReadResultHeader(FileHandle file, std::uint8_t header[kAnalysisHeaderSize], long* fileSize);
bool WriteResultHeader(FileHandle file, const std::uint8_t header[kAnalysisHeaderSize]);

// Words 9 .. 181 from the offset in word 9 on, 185 the offset behind the extremes block.
void LayTrendSections(std::uint8_t header[kAnalysisHeaderSize]);
bool TrendSectionInFile(const std::uint8_t* header, int word, long fileSize);

struct RESULT_SECTION {
    std::string name;
    std::uint32_t offset;
    std::uint32_t size;
};
// The header, creation block, minute records, beats, spikes, rowN (9 .. 169), spectra, hrv,
// extremes, templates1, templates2, classes and events sections that are set, in offset
// order (a section of offset 0 is left out).
std::vector<RESULT_SECTION> ListResultSections(const std::uint8_t* header, long fileSize);
