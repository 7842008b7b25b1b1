// Amplitude levels: ComputeLevelTable.
#include "holdrix/analysis/beats/level_table.h"

LEVEL_TABLE ComputeLevelTable(float a, float b, float c) {
    LEVEL_TABLE t{};
    for (int i = 0; i < kLevelCount; ++i) {
        float v = static_cast<float>(kLevelValues[i]) * a * c / b;
        // A damaged scale (B zero, a negative word) must not reach an undefined conversion.
        if (!(v >= 0.0f)) v = 0.0f;
        if (v > 65535.0f) v = 65535.0f;
        t.level[i] = static_cast<std::uint16_t>(v);
    }
    return t;
}
