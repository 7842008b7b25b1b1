// The annotation code table: 56 codes, the MIT-BIH codes 0 to 49 and the library's own 50 to 55.
//   AnnotationCode, kAnnotationCodeCount, AnnotationCodeOf
//   kCodeInfo, kCodeProfileString   the library's codes the streams write themselves
#pragma once

#include <cstdint>

namespace wavrec {

struct AnnotationCode {
    const char* mnemonic;
    const char* description;
    bool is_qrs;
};

inline constexpr int kAnnotationCodeCount = 56;
inline constexpr uint8_t kCodeInfo = 51;
inline constexpr uint8_t kCodeProfileString = 53;

// The entry of a code; a code above 55 gives code 0's entry.
const AnnotationCode& AnnotationCodeOf(unsigned code);

}  // namespace wavrec
