// How much of the program grid a pane shows.
//   PrgShownColumns / PrgShownRows   the cells that fit the pane rectangle from the first
//                                    shown column or row, within the grid
#pragma once

#include "holdrix/script/prg_program.h"
#include "platform/gdi/gdi_types.h"

int PrgShownColumns(const plat::RECT& rect);
int PrgShownRows(const plat::RECT& rect);
