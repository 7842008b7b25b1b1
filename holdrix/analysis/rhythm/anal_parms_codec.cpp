// The analysis parameter record and the recording's parameter block: codecs and defaults.
//   EncodeAnalParms / DecodeAnalParms, DefaultAnalParms
//   QrsMixClassificationOn / IntensivePtFilterOn
//   EncodeRecordParamsBlock / DecodeRecordParamsBlock
#include <cstring>

#include "holdrix/analysis/rhythm/anal_parms.h"
#include "platform/kernel/byte_order.h"

namespace {

// The eleven u16 threshold words at the head of the record, in file order.
std::uint16_t ANAL_PARMS_TYPE::*const kWordFields[] = {
    &ANAL_PARMS_TYPE::svesPrematurity, &ANAL_PARMS_TYPE::svtRate,      &ANAL_PARMS_TYPE::vesPrematurity,
    &ANAL_PARMS_TYPE::vtRate,          &ANAL_PARMS_TYPE::rOnT,         &ANAL_PARMS_TYPE::pauseSeconds,
    &ANAL_PARMS_TYPE::longRr,          &ANAL_PARMS_TYPE::bradyRate,    &ANAL_PARMS_TYPE::stElevation,
    &ANAL_PARMS_TYPE::stDepression,    &ANAL_PARMS_TYPE::qrsClassCoarseness,
};
// Eleven words of two bytes end at 22, where the lead points begin. A word added to or dropped
// from the table stops the build here instead of shifting every later field of the stored record.
static_assert(sizeof kWordFields / sizeof kWordFields[0] * 2 == kParmsStPointsLead1);

// The u32 words from 58 to 85, in file order.
std::uint32_t ANAL_PARMS_TYPE::*const kLongFields[] = {
    &ANAL_PARMS_TYPE::flagsValid, &ANAL_PARMS_TYPE::qrsMixClassification, &ANAL_PARMS_TYPE::intensivePtFilter,
    &ANAL_PARMS_TYPE::reserved70, &ANAL_PARMS_TYPE::reserved74,           &ANAL_PARMS_TYPE::notifyWindow,
    &ANAL_PARMS_TYPE::pacemakerAnalysis,
};
// Same guard for the second table: 58 + 7 * 4 = 86, the offset of the first percentage.
static_assert(kParmsFlagsValid + sizeof kLongFields / sizeof kLongFields[0] * 4 == kParmsMatchPercent);

}  // namespace

// Writes field by field through the two tables, since the stored record has no padding: the first
// u32 sits at offset 22, where a struct in memory would normally be padded. The order of the three
// steps is the file layout.
void EncodeAnalParms(const ANAL_PARMS_TYPE& parms, std::uint8_t out[kAnalParmsSize]) {
    std::size_t at = 0;
    for (auto field : kWordFields) {
        PutU16(out + at, parms.*field);
        at += 2;
    }
    // The cursor enters at 22 and leaves at 22 + 3 * 3 * 4 = 58, where the words of kLongFields
    // must start.
    const std::uint32_t* leads[] = {parms.stPointsLead1, parms.stPointsLead2, parms.stPointsLead3};
    for (const std::uint32_t* points : leads)
        for (int k = 0; k < 3; ++k, at += 4) PutU32(out + at, points[k]);
    for (auto field : kLongFields) {
        PutU32(out + at, parms.*field);
        at += 4;
    }
    // The cursor has reached 86 here; the six single bytes are placed by their named offsets
    // instead.
    for (int k = 0; k < 3; ++k) out[kParmsMatchPercent + k] = parms.matchPercent[k];
    for (int k = 0; k < 3; ++k) out[kParmsArtefactPercent + k] = parms.artefactPercent[k];
}

// Walks the same two tables as EncodeAnalParms, so a field added there is read and written in the
// same place. Values are taken as stored, without a range check, and the two switches must still
// be asked through their functions.
ANAL_PARMS_TYPE DecodeAnalParms(const std::uint8_t in[kAnalParmsSize]) {
    ANAL_PARMS_TYPE parms{};
    std::size_t at = 0;
    for (auto field : kWordFields) {
        parms.*field = GetU16(in + at);
        at += 2;
    }
    std::uint32_t* leads[] = {parms.stPointsLead1, parms.stPointsLead2, parms.stPointsLead3};
    for (std::uint32_t* points : leads)
        for (int k = 0; k < 3; ++k, at += 4) points[k] = GetU32(in + at);
    for (auto field : kLongFields) {
        parms.*field = GetU32(in + at);
        at += 4;
    }
    for (int k = 0; k < 3; ++k) parms.matchPercent[k] = in[kParmsMatchPercent + k];
    for (int k = 0; k < 3; ++k) parms.artefactPercent[k] = in[kParmsArtefactPercent + k];
    return parms;
}

ANAL_PARMS_TYPE DefaultAnalParms() {
    // Zeroing first gives the ST points and the reserved words their default of 0; they are not
    // set below.
    ANAL_PARMS_TYPE parms{};
    // The RR factors are in tenths: 8 means 0.8 and the 16 of longRr means 1.6 times the normal
    // RR.
    parms.svesPrematurity = 8;
    parms.svtRate = 140;
    parms.vesPrematurity = 8;
    parms.vtRate = 80;
    parms.rOnT = 5;
    parms.pauseSeconds = 3;
    parms.longRr = 16;
    parms.bradyRate = 50;
    parms.stElevation = 250;
    parms.stDepression = 150;
    parms.qrsClassCoarseness = 3;
    // Without this value the two switches below would read as off, whatever they hold.
    parms.flagsValid = kParmsValidMagic;
    parms.qrsMixClassification = 1;
    parms.intensivePtFilter = 0;
    parms.notifyWindow = 0;
    parms.pacemakerAnalysis = 0;
    for (int k = 0; k < 3; ++k) {
        parms.matchPercent[k] = 80;
        parms.artefactPercent[k] = 30;
    }
    return parms;
}

bool QrsMixClassificationOn(const ANAL_PARMS_TYPE& parms) {
    return parms.flagsValid == kParmsValidMagic && parms.qrsMixClassification != 0;
}

bool IntensivePtFilterOn(const ANAL_PARMS_TYPE& parms) {
    return parms.flagsValid == kParmsValidMagic && parms.intensivePtFilter != 0;
}

void EncodeRecordParamsBlock(const RECORD_PARAMS_BLOCK& block, std::uint8_t out[kRecordParamsBlockSize]) {
    // The record ends at 4 + 92 = 96, so the last 40 bytes of the block go out as zeros and
    // nothing the buffer held before survives.
    std::memset(out, 0, kRecordParamsBlockSize);
    PutU32(out, block.holdsParams);
    EncodeAnalParms(block.parms, out + kRecordParamsRecordAt);
}

RECORD_PARAMS_BLOCK DecodeRecordParamsBlock(const std::uint8_t in[kRecordParamsBlockSize]) {
    RECORD_PARAMS_BLOCK block{};
    block.holdsParams = GetU32(in);
    // The record is decoded even when holdsParams is 0; the caller has to test that word before
    // using parms.
    block.parms = DecodeAnalParms(in + kRecordParamsRecordAt);
    return block;
}
