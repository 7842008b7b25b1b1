// The annotation code table.
//   kCodes                    (file-static) mnemonic, description and is-QRS of codes 0 to 55
//   AnnotationCodeOf
//   WAVREC_AnnotationStreamMnemonicToType, WAVREC_AnnotationStreamTypeToMnemonic
//
// Codes 1 to 41 are the MIT-BIH codes with their usual mnemonics and descriptions, except that
// a paced beat (12) is "P" here; 15, 17 and 42 to 49 have no meaning and carry their number in
// brackets; 50 to 55 are the library's own.
#include "wavrec/annotation_codes.h"

#include "wavrec/include/wavrec.h"

#include <cstring>

namespace wavrec {
namespace {

// Annotation codes are translated to their texts and QRS property, and mnemonics back to codes.
// The row index is the code itself, so rows must keep their order; a missing last row would still
// compile and leave NULL strings for the search to compare. AnnotationCodeOf is the bounded way
// into the table, while the mnemonic search walks it directly. The two exported functions ignore
// their stream argument, so it may be NULL. The strings are literals that callers must not free.
const AnnotationCode kCodes[kAnnotationCodeCount] = {
    {" ", "<< Invalid Annotation >>", false},  // 0
    {"N", "Normal beat", true},  // 1
    {"L", "Left bundle branch block beat", true},  // 2
    {"R", "Right bundle branch block beat", true},  // 3
    {"a", "Aberrated atrial premature beat", true},  // 4
    {"V", "Premature ventricular contraction", true},  // 5
    {"F", "Fusion of ventricular and normal beat", true},  // 6
    {"J", "Nodal (junctional) premature beat", true},  // 7
    {"A", "Atrial premature beat", true},  // 8
    {"S", "Supraventricular premature or ectopic beat", true},  // 9
    {"E", "Ventricular escape beat", true},  // 10
    {"j", "Nodal (junctional) escape beat", true},  // 11
    {"P", "Paced beat", true},  // 12
    {"Q", "Unclassifiable beat", true},  // 13
    {"~", "Change in signal quality", false},  // 14
    {"[15]", "[15]", false},  // 15
    {"|", "Isolated QRS-like artifact", false},  // 16
    {"[17]", "[17]", false},  // 17
    {"s", "ST segment change", false},  // 18
    {"T", "T-wave change", false},  // 19
    {"*", "Systole", false},  // 20
    {"D", "Diastole", false},  // 21
    {"\"", "Comment annotation", false},  // 22
    {"=", "Measurement annotation", false},  // 23
    {"p", "P-wave peak", false},  // 24
    {"B", "Bundle branch block beat (unspecified)", true},  // 25
    {"^", "(Non-captured) pacemaker artifact", false},  // 26
    {"t", "T-wave peak", false},  // 27
    {"+", "Rhythm change", false},  // 28
    {"u", "U-wave peak", false},  // 29
    {"?", "Beat not classified during learning", true},  // 30
    {"!", "Ventricular flutter wave", false},  // 31
    {"[", "Start of ventricular flutter/fibrillation", false},  // 32
    {"]", "End of ventricular flutter/fibrillation", false},  // 33
    {"e", "Atrial escape beat", true},  // 34
    {"n", "Supraventricular escape beat", true},  // 35
    {"@", "Link to external data (aux contains URL)", false},  // 36
    {"x", "Non-conducted P-wave (blocked APC)", false},  // 37
    {"f", "Fusion of paced and normal beat", true},  // 38
    {"(", "Waveform onset", false},  // 39
    {")", "Waveform end", false},  // 40
    {"r", "R-on-T premature ventricular contraction", true},  // 41
    {"[42]", "[42]", false},  // 42
    {"[43]", "[43]", false},  // 43
    {"[44]", "[44]", false},  // 44
    {"[45]", "[45]", false},  // 45
    {"[46]", "[46]", false},  // 46
    {"[47]", "[47]", false},  // 47
    {"[48]", "[48]", false},  // 48
    {"[49]", "[49]", false},  // 49
    {"Ev", "Patient-activated event marker", false},  // 50
    {"[Info]", "[Info]", false},  // 51
    {":", "Pacemaker spike", false},  // 52
    {"[Profile String]", "[Profile string]", false},  // 53
    {"{", "Cable loss onset", false},  // 54
    {"}", "Cable loss end", false},  // 55
};

}  // namespace

// Code 55 gives the last row; 56 or 200 gives row 0, the invalid annotation. The parameter is
// unsigned, so one comparison covers the whole range and the reference is always to a real row.
const AnnotationCode& AnnotationCodeOf(unsigned code) {
    return code < static_cast<unsigned>(kAnnotationCodeCount) ? kCodes[code] : kCodes[0];
}

}  // namespace wavrec

extern "C" {

// NULL and unknown mnemonics give 0, which is also the answer for code 0's own mnemonic, a single
// space. A caller can't tell these cases apart by the result.
WAVREC_API uint16_t WAVREC_AnnotationStreamMnemonicToType(WavrecAnnotationStream*, const char* mnemonic) {
    if (mnemonic == nullptr) return 0;
    for (int code = 0; code < wavrec::kAnnotationCodeCount; ++code) {
        // The whole string must match, with case: "a" is 4 and "A" is 8, and "[" finds 32 and not
        // the "[15]" of row 15. Each mnemonic occurs once in the table, so the search order does
        // not affect the result; a new row should keep it that way.
        if (std::strcmp(wavrec::kCodes[code].mnemonic, mnemonic) == 0) return static_cast<uint16_t>(code);
    }
    return 0;
}

// A code above 55 comes back as a single space, so the result is never NULL. For codes 0 to 55,
// passing the result to WAVREC_AnnotationStreamMnemonicToType returns the same code.
WAVREC_API const char* WAVREC_AnnotationStreamTypeToMnemonic(WavrecAnnotationStream*, uint16_t code) {
    return wavrec::AnnotationCodeOf(code).mnemonic;
}

}
