// GetAdmissionFromDB: the archive database gives no admission yet, so none is taken and the
// table is left as it is.
#include "holdrix/patients/admission_from_db.h"

int GetAdmissionFromDB(plat::HWND, IH_TAB*) { return 0; }
