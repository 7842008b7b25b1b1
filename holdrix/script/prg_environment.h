// The environment a script program is bound to when it is opened: the recording's beats as
// system variables, the beat label codes as defines, the outputs the display pane draws,
// and the colour ramp of the scatter display.
//   PrgSysVars (12) / PrgDefines (7) / PrgOutputs (10)   the three fixed tables, 32-bit integers
//   kSys... / kOut...      entry indexes the readers name
//   PrgColourRamp / BuildPrgColourRamp   256 colours (red, green, blue) of the scatter map
//   BindPrgEnvironment     reads the open record's beat list into the tables; 1, or 0 after
//                          a message (the caller frees what it took with FreePrgEnvironment)
//   FreePrgEnvironment     frees the tables and their blocks
//   PrgFixedVarName        the name of entry `index` of a fixed table (kind 12, 13 or 14)
#pragma once

#include <cstdint>
#include <vector>

#include "holdrix/script/prg_file.h"

struct RECORD_DOC_TYPE;

constexpr int kPrgSysVarCount = 12;
constexpr int kPrgDefineCount = 7;
constexpr int kPrgOutputCount = 10;

enum PrgSysVar {
    kSysStartMin = 0,
    kSysQrsNum,
    kSysQrsGPos,
    kSysQrsRrMs,
    kSysQrsType,
    kSysUserEvent,
    kSysBlArtef,
    kSysHfArtef,
    kSysRAmpl,
    kSysStLevel,
    kSysTAmpl,
    kSysQtInterval,
};

enum PrgOutput {
    kOutScatter = 0,
    kOutScatterValues,
    kOutBarA,
    kOutBarAValues,
    kOutBarB,
    kOutBarBValues,
    kOutTrendR,
    kOutTrendG,
    kOutTrendB,
    kOutRwBuff,
};

// A beat block counting more than this many beats is a damaged file.
constexpr int kPrgBlockBeats = 108;

extern std::vector<CS_VAR_ENTRY_TYPE> PrgSysVars;
extern std::vector<CS_VAR_ENTRY_TYPE> PrgDefines;
extern std::vector<CS_VAR_ENTRY_TYPE> PrgOutputs;
extern std::uint8_t PrgColourRamp[256][3];

void BuildPrgColourRamp();
int BindPrgEnvironment(const RECORD_DOC_TYPE* doc);
void FreePrgEnvironment();
// Null when the kind is not 12, 13 or 14 or the index is outside its table.
const char* PrgFixedVarName(int kind, int index);
