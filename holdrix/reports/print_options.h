// The print option record, its file and the option sets 'A' to 'H'.
//   PRINT_OPTION_SET / PRINT_OPTION_TYPE   the 35-byte set and the 362-byte record, held
//                            byte for byte as stored (no header, no padding)
//   DefaultPrintOptions      the record written when the file is made
//   PrintOptions             the program's one record, from start-up to exit
//   CreatePrintOptionFile    makes "PARAMS\prn_opt.dat" with the defaults when absent (an
//                            all-zero file of earlier builds, too), then reads it; 1, or 0
//                            after "Print Option file can't created!"
//   LoadPrintOptions         at each record load while the page list is not edited: rereads
//                            the file, current set = default set, rebuilds the page list; a
//                            default list built before the recording's length was known is
//                            rebuilt over the length (the options kept)
//   SavePrintOptions         writes the record (temporary file renamed over the old one)
//   PrintOptionsUseDefaultList   the current set is 'B', which prints the default page list
#pragma once

#include <cstdint>

constexpr int kPrintOptionSize = 362;
constexpr int kPrintOptionSetSize = 35;
constexpr int kPrintOptionSets = 8;
constexpr int kInstituteNameSize = 80;
constexpr int kInstituteNameChars = 40;  // what the option dialog stores at most

// Bytes of a set.
enum PrintOptionSetByte {
    kOptSummary = 0,
    kOptTrends = 1,
    kOptExtremes = 2,
    kOptSt = 3,
    kOptHrvT = 4,
    kOptHrvF = 5,
    kOptPacemaker = 6,
    kOptSelectedEvents = 7,
    kOptFullDisclosure = 8,
    kOptFirstEventKind = 13,  // 13 + k for event kind k = 0..20
    kOptEventKinds = 21,
};
constexpr int kOptKindPatientMarker = 0;
constexpr int kOptKindUser = 20;

struct PRINT_OPTION_SET {
    std::uint8_t bytes[kPrintOptionSetSize];
};

struct PRINT_OPTION_TYPE {
    std::uint8_t currentSet;  // 0..7, 0 = 'A'
    std::uint8_t defaultSet;  // copied into currentSet at each record load
    char institute[kInstituteNameSize];
    PRINT_OPTION_SET sets[kPrintOptionSets];
};
static_assert(sizeof(PRINT_OPTION_TYPE) == kPrintOptionSize);

extern PRINT_OPTION_TYPE PrintOptions;

// institute: the language library's string 210; kept within its field.
PRINT_OPTION_TYPE DefaultPrintOptions(const char* institute);
// The set that the report uses now (currentSet out of range reads as 'A').
const PRINT_OPTION_SET& CurrentPrintOptionSet();

int CreatePrintOptionFile();
// recordingSeconds: the loaded recording's length.
void LoadPrintOptions(std::uint32_t recordingSeconds);
int SavePrintOptions();
int PrintOptionsUseDefaultList();
