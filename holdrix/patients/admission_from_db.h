// Taking an admission over from the archive database, until the archive read-back is built.
//   GetAdmissionFromDB   fills the table from the database; nonzero when one was taken
#pragma once

#include "holdrix/patients/ih_tab.h"
#include "platform/ui/ui_types.h"

int GetAdmissionFromDB(plat::HWND owner, IH_TAB* table);
