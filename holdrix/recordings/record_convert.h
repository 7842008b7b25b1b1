// Conversions that bring recordings and admission files of older layouts to the current
// one when a record is loaded. Every rewrite goes to a temporary file of the file's own name
// in its folder ("100.X00.Ab12Cd.tmp", no other run's) that is renamed over the old file only
// when it is complete, so a failure leaves the old file as it was; a recording is held (its
// claim) while it is rewritten.
//   ConvertOldRecordFile     126-byte header + signal data -> header, info block, signal
//   ConvertRecordV1toV2      info block version 1 -> 2 (admission table 3,744 -> 4,731)
//   ConvertRecordV2toV3      info block version 2 -> 3 (admission table 4,731 -> 6,103)
//   ConvertAdmissionFiles    every admission file of the old size -> the current size
#pragma once

int ConvertOldRecordFile(const char* path);
int ConvertRecordV1toV2(const char* path);
int ConvertRecordV2toV3(const char* path);
int ConvertAdmissionFiles();
