// The sibling monitor's stream files, the patients found in its eight stream folders, the
// one-week table of a patient and the hand-over of the chosen day to the stream import.
//
// Stream file ("*.00001" and its successors 00002 .. 00999 in "stream\rec_N\" under the
// Ventrix path, N = 1..8): the 132-byte recording header (start minute 12, start hour 13,
// year since 1900, month, day at 126, 128, 130), then the 389-byte VTX4_PATIENT block, then
// plain signal blocks. A series ends at its first missing number.
//
//   VTX4_PATIENT   offset  size        content
//                  0       u8          nonzero: already taken over (imported)
//                  4       u32         minute values in this file (at most 10)
//                  8       u8          nonzero: the stream is closed
//                  12      u8          'U': the file starts a patient's recording (listed)
//                  13      41 chars    patient name, zero-terminated
//                  189     5 × 10 u32  minute series 1 (heart rate) .. 5
//
//   VENTRIX_PATIENT    one listed patient: display name, start (year since 1900, month,
//                      day, hour, minute) and the path of its first stream file
//   VentrixSlots       the eight stream slots: in use, patients, selected patient
//   ONE_WEEK_TYPE      the week of one patient: shown day, closed flag, last day index and
//                      seven day entries (present, minutes, imported, start, five series of
//                      1,500 minutes indexed start minute + running minute, first file)
//   VENTRIX_HANDOVER   what the selection leaves for the import
//   VentrixSeriesPath  a stream file's successor n ("%03d" in its last three characters)
//   ScanVentrixStreams the patients of the eight folders under a Ventrix path (step 3 of
//                      the selection); 1, 0 when a file can't be read (said and journalled)
//   LoadOneWeekTable   the week of one patient of a slot; 1, -1 on allocation failure
//   VentrixOutputName  the recording a stream becomes: the data folder, the stream file's
//                      first eight characters, ".X" and the slot's two digits; empty for a
//                      shorter name. A later day (its first file not the stream's "001") takes
//                      its first file's start (MMDDhhmm) in place of the eight characters
//   FreeVentrixSelection   the slots' patients and the week table
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int kVentrixSlotCount = 8;
constexpr std::size_t kVtx4BlockSize = 389;
constexpr std::size_t kVtx4HeaderSize = 132;
constexpr int kVtx4TakenOver = 0;
constexpr int kVtx4MinuteCount = 4;
constexpr int kVtx4Closed = 8;
constexpr int kVtx4ListMark = 12;
constexpr int kVtx4Name = 13;
constexpr int kVtx4NameSize = 41;
constexpr int kVtx4Series = 189;
constexpr int kVtx4MinutesPerFile = 10;
constexpr int kVentrixSeriesCount = 5;
constexpr int kWeekDays = 7;
constexpr int kDayMinutes = 1500;
constexpr std::uint32_t kDayEndsAt = 1439;   // a file whose first value finds 1,439 or more ends the day
constexpr int kVentrixLastFile = 999;
constexpr std::size_t kVentrixPathSize = 400;

struct VENTRIX_PATIENT {
    char name[kVtx4NameSize] = {};
    std::uint16_t start[5] = {};  // year since 1900, month, day, hour, minute
    char path[kVentrixPathSize] = {};
};

struct VENTRIX_SLOT {
    int inUse = 0;
    int selected = -1;
    std::vector<VENTRIX_PATIENT> patients;
};

struct VENTRIX_DAY {
    std::uint32_t present = 0;
    std::uint32_t minutes = 0;
    std::uint32_t imported = 0;
    std::uint16_t start[5] = {};
    std::uint32_t series[kVentrixSeriesCount][kDayMinutes] = {};
    char path[kVentrixPathSize] = {};
};

struct ONE_WEEK_TYPE {
    std::uint32_t shownDay = 0;
    std::uint32_t closed = 0;
    std::uint32_t lastDay = 0;
    VENTRIX_DAY days[kWeekDays];
};

struct VENTRIX_HANDOVER {
    int slot = 0;                       // 1..8
    char path[kVentrixPathSize] = {};   // the chosen day's first stream file
    std::uint32_t minutes = 0;
    std::uint32_t shownDay = 0;
    std::uint32_t lastDay = 0;
    int isLastDay = 0;
    int closed = 0;                     // the stream is closed: its files are marked taken over
};

extern VENTRIX_SLOT VentrixSlots[kVentrixSlotCount];
extern std::unique_ptr<ONE_WEEK_TYPE> OneWeek;
extern VENTRIX_HANDOVER VentrixHandover;
extern int VentrixChosenSlot;   // 0..7, the slot whose list dialog 770 shows

std::string VentrixSeriesPath(const std::string& first, int number);
int ScanVentrixStreams(const std::string& ventrixPath);
int LoadOneWeekTable(int slot, int patient);
std::string VentrixOutputName(const char* streamPath, int slot);
void FreeVentrixSelection();
// Reads the header and patient block of a stream file; false when it does not open or is short.
bool ReadVentrixFileHead(const std::string& path, std::uint8_t* header, std::uint8_t* block);
