// Shape-code walk and learning over averaged outlines, template level and class level.
//   OutlineSymbols, TemplateShapeWalk, TemplateShapeLearn, ClassLabelSymbol, ClassTolerance,
//   ClassShapeWalk, ClassShapeLearn
#include "holdrix/analysis/beats/outline_tree.h"

#include <algorithm>

#include "holdrix/analysis/beats/beat_context.h"
#include "holdrix/analysis/beats/class_table.h"

namespace {

int TemplateStep(const LEVEL_TABLE& levels) { return std::max(1, levels[L1000] / 6); }
int ClassStep(const LEVEL_TABLE& levels) { return std::max(1, levels[L1000] / 4); }

}  // namespace

SHAPE_SYMBOLS OutlineSymbols(const std::int32_t* values, int start, int end, int levelOffset, int q,
                             std::uint8_t firstSymbol) {
    SHAPE_SYMBOLS s{};
    if (start < 5) start = 5;
    if (end > 45) end = 45;
    if (end - start > 19) end = start + 19;
    if (end - start < 11) end = start + 11;
    s.clippedSpan = end - start;
    s.count = std::max(0, std::min(start + kTreePositions, 49) - start);
    if (s.count == 0) return s;
    const std::int32_t reference = values[start] + levelOffset;
    for (int p = 0; p < s.count; ++p)
        s.symbol[p] = static_cast<std::uint8_t>(((values[start + p] - reference) / q) & 63);
    s.symbol[0] = static_cast<std::uint8_t>(firstSymbol & 63);
    return s;
}

int TemplateShapeWalk(int start, int end, std::uint16_t label, int levelOffset, const std::uint16_t* tree,
                      const std::int32_t* outline, std::uint16_t morphologyClass, const LEVEL_TABLE& levels) {
    const SHAPE_SYMBOLS s = OutlineSymbols(outline, start, end, levelOffset, TemplateStep(levels),
                                           TemplateLabelSymbol(label, morphologyClass));
    return WalkShapePath(tree, s);
}

int TemplateShapeLearn(int start, int end, std::uint16_t label, std::uint16_t* tree, const std::int32_t* outline,
                       std::uint16_t* nodeCounter, std::uint32_t amplitude, std::uint16_t morphologyClass,
                       const LEVEL_TABLE& levels) {
    const SHAPE_SYMBOLS s =
        OutlineSymbols(outline, start, end, 0, TemplateStep(levels), TemplateLabelSymbol(label, morphologyClass));
    int t = 4;
    if (amplitude < levels[L500]) t = 1;
    else if (amplitude < levels[L1000]) t = 2;
    else if (amplitude < levels[L2400]) t = 3;
    return LearnShapePath(tree, nodeCounter, s, t);
}

std::uint8_t ClassLabelSymbol(std::uint16_t label, std::int32_t slope) {
    int s = std::clamp(slope / 300, -2, 2);
    if (slope < 0) s -= 1;
    int code = s & 7;
    if (label & (kLabelA | kLabelKeep)) code += 8;
    else if (label & kLabelUndecided) code += 16;
    else switch (label & 0x7F) {
            case kLabelV: code += 48; break;
            case kLabelB: code += 32; break;
            case kLabelF: code += 40; break;
            case kLabelPaced: code += 24; break;
            default: break;
        }
    return static_cast<std::uint8_t>(code & 63);
}

int ClassTolerance(int mode, std::uint32_t a, const LEVEL_TABLE& lv) {
    switch (mode) {
        case 2: return a < lv[L1400] ? 1 : 2;
        case 3: return a < lv[L800] ? 1 : a < lv[L2400] ? 2 : 3;
        case 4: return a < lv[L800] ? 1 : a < lv[L1400] ? 2 : 3;
        case 5: return a < lv[L800] ? 2 : a < lv[L2400] ? 3 : 4;
        default: return 1;
    }
}

int ClassShapeWalk(int start, int end, std::uint16_t label, int levelOffset, const std::uint16_t* tree,
                   const std::int32_t* values, std::int32_t slope, const LEVEL_TABLE& levels) {
    const SHAPE_SYMBOLS s =
        OutlineSymbols(values, start, end, levelOffset, ClassStep(levels), ClassLabelSymbol(label, slope));
    return WalkShapePath(tree, s);
}

int ClassShapeLearn(int start, int end, std::uint16_t label, std::uint16_t* tree, const std::int32_t* values,
                    std::uint16_t* nodeCounter, std::uint32_t amplitude, std::int32_t slope, int mode,
                    const LEVEL_TABLE& levels) {
    const SHAPE_SYMBOLS s = OutlineSymbols(values, start, end, 0, ClassStep(levels), ClassLabelSymbol(label, slope));
    // The band written around each symbol is one wider on each side than the tolerance.
    return LearnShapePath(tree, nodeCounter, s, ClassTolerance(mode, amplitude, levels) + 1);
}
