// The program's own resources (dialog templates, menus, string table, accelerator table,
// cursor and icon ids) and the language libraries' tables built from the same texts.
//   InstallProgramResources   makes them the program module's resources (start-up, tests)
//   ProgramResourceTable      the table itself
#pragma once

#include "platform/ui/resource_table.h"

const plat::RES_TABLE* ProgramResourceTable();
void InstallProgramResources();
