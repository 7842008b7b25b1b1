// The 102-byte patient identity block of a record: in the recording's header from byte 24, or
// at kDFormPatientBlockOffset of a D-form record.
//   kDFormPatientBlockOffset
//   ReadPatientIdBlock    the open document's block; a hidden half (first byte of the half
//                         255) reads as empty texts, all 0 when nothing can be read
//   WritePatientIdBlock   the block into the record the patient dialogs chose while a record
//                         is taken in, else into the open document's record
#pragma once

#include <cstdint>

#include "holdrix/recordings/record_doc.h"

constexpr long kDFormPatientBlockOffset = 15872;

void ReadPatientIdBlock(RECORD_DOC_TYPE* doc, std::uint8_t out[102]);
// 1 when written, 0 when nothing could be opened or written.
int WritePatientIdBlock(RECORD_DOC_TYPE* doc, const std::uint8_t block[102]);
