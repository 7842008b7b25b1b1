// What a recorder read asks of the patients above the recordings: the admission dialog of the
// read's road. The patients fill the table in when the program starts (InstallPatientHooks,
// patients/admission_roads.h, from the frame's start-up); a read without them takes no
// admission and ends as cancelled.
//   PATIENT_HOOKS / PatientHooks   the table the patients fill in
//   PatientAdmissionStep           the road's admission: 1 confirmed as complete, 0 stored as
//                                  incomplete, -1 none (cancelled)
#pragma once

struct PATIENT_HOOKS {
    int (*admitRecordOfRoad)(int type) = nullptr;
};

inline constinit PATIENT_HOOKS PatientHooks{};

inline int PatientAdmissionStep(int type) {
    return PatientHooks.admitRecordOfRoad ? PatientHooks.admitRecordOfRoad(type) : -1;
}
