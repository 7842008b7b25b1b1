// The analysis parameter record: the criteria every analysis run takes.
//   ANAL_PARMS_TYPE           the 92-byte record (parms.dat, the recording's block, the
//                             analysis file header at 246)
//   EncodeAnalParms / DecodeAnalParms   its little-endian codec
//   DefaultAnalParms          the defaults written at every start
//   QrsMixClassificationOn / IntensivePtFilterOn   the two switches, honoured only with 291
//   RECORD_PARAMS_BLOCK       the 136-byte block at offset 161 of a recording, and its codec
//   PendingPacemakerValue     the pacemaker switch waiting to go into parms.dat
//   CreateParamsFile / WriteAnalysisParamFile   the file roads
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kAnalParmsSize = 92;
constexpr std::uint32_t kParmsValidMagic = 291;

struct ANAL_PARMS_TYPE {
    std::uint16_t svesPrematurity;     // tenths of the normal RR
    std::uint16_t svtRate;             // beats per minute
    std::uint16_t vesPrematurity;      // tenths of the normal RR
    std::uint16_t vtRate;              // beats per minute
    std::uint16_t rOnT;                // tenths of the normal RR
    std::uint16_t pauseSeconds;
    std::uint16_t longRr;              // tenths of the normal RR
    std::uint16_t bradyRate;           // beats per minute
    std::uint16_t stElevation;         // microvolts
    std::uint16_t stDepression;        // microvolts, stored positive
    std::uint16_t qrsClassCoarseness;  // 1 very fine .. 5 very rough
    std::uint32_t stPointsLead1[3];
    std::uint32_t stPointsLead2[3];
    std::uint32_t stPointsLead3[3];
    std::uint32_t flagsValid;          // 291: the two switches behind it count
    std::uint32_t qrsMixClassification;
    std::uint32_t intensivePtFilter;
    std::uint32_t reserved70;
    std::uint32_t reserved74;
    std::uint32_t notifyWindow;        // kept for the file's sake; never used to report progress
    std::uint32_t pacemakerAnalysis;
    std::uint8_t matchPercent[3];
    std::uint8_t artefactPercent[3];
};

// Byte offsets of the record's fields (the same in every copy of it).
enum AnalParmsOffset : std::size_t {
    kParmsSvesPrematurity = 0,
    kParmsSvtRate = 2,
    kParmsVesPrematurity = 4,
    kParmsVtRate = 6,
    kParmsROnT = 8,
    kParmsPauseSeconds = 10,
    kParmsLongRr = 12,
    kParmsBradyRate = 14,
    kParmsStElevation = 16,
    kParmsStDepression = 18,
    kParmsQrsClassCoarseness = 20,
    kParmsStPointsLead1 = 22,
    kParmsStPointsLead2 = 34,
    kParmsStPointsLead3 = 46,
    kParmsFlagsValid = 58,
    kParmsQrsMixClassification = 62,
    kParmsIntensivePtFilter = 66,
    kParmsReserved70 = 70,
    kParmsReserved74 = 74,
    kParmsNotifyWindow = 78,
    kParmsPacemakerAnalysis = 82,
    kParmsMatchPercent = 86,
    kParmsArtefactPercent = 89,
};
static_assert(kParmsArtefactPercent + 3 == kAnalParmsSize);

void EncodeAnalParms(const ANAL_PARMS_TYPE& parms, std::uint8_t out[kAnalParmsSize]);
ANAL_PARMS_TYPE DecodeAnalParms(const std::uint8_t in[kAnalParmsSize]);
ANAL_PARMS_TYPE DefaultAnalParms();

// The two switches count only when flagsValid holds 291; otherwise they are off everywhere.
bool QrsMixClassificationOn(const ANAL_PARMS_TYPE& parms);
bool IntensivePtFilterOn(const ANAL_PARMS_TYPE& parms);

// The parameter block of a recording file: 136 bytes at offset 161.
constexpr long kRecordParamsOffset = 161;
constexpr std::size_t kRecordParamsBlockSize = 136;
constexpr std::size_t kRecordParamsRecordAt = 4;  // the 92-byte record inside the block

struct RECORD_PARAMS_BLOCK {
    std::uint32_t holdsParams;  // 0: the recording was never given parameters
    ANAL_PARMS_TYPE parms;
};

void EncodeRecordParamsBlock(const RECORD_PARAMS_BLOCK& block, std::uint8_t out[kRecordParamsBlockSize]);
RECORD_PARAMS_BLOCK DecodeRecordParamsBlock(const std::uint8_t in[kRecordParamsBlockSize]);

// 0xFFFFFFFF while nothing is pending; the patient-data code sets 0 or 1.
constexpr std::uint32_t kNoPendingPacemaker = 0xFFFFFFFFu;
extern std::uint32_t PendingPacemakerValue;

// Writes the default record to "PARAMS\parms.dat" (created or emptied). On failure shows
// "Params file can't created!" under "ERROR" with the file's name and error, once a run (the
// journal takes every failure), and leaves the file as it is. Returns the
// result of the last file call (the close), 0 when the open failed.
int CreateParamsFile();

// Writes a recording's stored record into "PARAMS\parms.dat" (through a temporary file). A
// failure is told as CreateParamsFile tells it; false then, and the file is as it was.
bool CopyRecordParamsToFile(const std::uint8_t record[kAnalParmsSize]);

// Copies parms.dat into the recording's parameter block at offset 161, after storing a
// pending pacemaker value into parms.dat (once). First resets the analysis phase display,
// sets the working files' state word to 7 and loads the recording into the working files,
// so that the block is written into the copy that the write-back puts on disk. mainWindow
// is written as the record's notifyWindow in the recording's copy only. Returns 0 when a
// file cannot be opened, else the result of the recording's close.
int WriteAnalysisParamFile(const char* recordPath, std::uint32_t mainWindow);
