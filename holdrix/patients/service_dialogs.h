// The recorder service dialog and its password.
//   ServiceCode / StationServiceCode   the service code of a station number; of this station
//                             ([ArchiveDB] Station of params\archive.ini beside the ini file, 1
//                             when absent)
//   ServicePasswordDlgProc    777: 1 when the typed code is the station's service code, else 0
//   SERVICE_PORT / kServicePorts   the 34 lines of the port address list and their values
//   StopModeText              the STOP-mode line of a stop-mode byte
//   ServiceDlgProc            285: ports, the open recording's recorder, paths, dot size
//   BatterySeriesSource       where the battery chart takes its series (tests substitute it)
//   DrawBatteryGraph          the battery voltage chart into item 1217
#pragma once

#include <cstdint>

#include "platform/ui/dialog.h"
#include "platform/ui/ui_types.h"

constexpr int kServicePortCount = 34;
constexpr int kBatteryChartItem = 1217;
constexpr int kBatteryRedraw = 5004;

long ServiceCode(long station);
long StationServiceCode();
plat::INT_PTR ServicePasswordDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

struct SERVICE_PORT {
    const char* line;
    int value;
};
extern const SERVICE_PORT kServicePorts[kServicePortCount];

const char* StopModeText(int stopMode);
plat::INT_PTR ServiceDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

// A new 1,500-byte series (delete[]) of the open recording's battery, null when none.
extern std::uint8_t* (*BatterySeriesSource)();
void DrawBatteryGraph(plat::HWND dialog, int controlId, const plat::DRAWITEMSTRUCT* item);
