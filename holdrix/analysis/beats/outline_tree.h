// Shape-code paths over averaged outlines: the template-level walk and learning used when
// the templates are ranked (reference at the outline's start value, q = level 1000 / 6,
// the beat tree's label-and-morphology symbol) and the class-level walk and learning used
// by QRS_CLASS_II (q = level 1000 / 4, a label-and-slope symbol, tolerance by the
// classification mode). Both run on the tree layout and node counter of shape_tree.h.
//   OutlineSymbols                   the symbol string of an outline
//   TemplateShapeWalk, TemplateShapeLearn
//   ClassLabelSymbol, ClassTolerance, ClassShapeWalk, ClassShapeLearn
#pragma once

#include <cstdint>

#include "holdrix/analysis/beats/level_table.h"
#include "holdrix/analysis/beats/shape_tree.h"

// Start raised to 5, end lowered to 45, then end - start clipped to 11..19; symbols for
// positions start .. min(start + 32, 49) - 1: ((value - (value[start] + levelOffset)) / q) & 63,
// the first replaced by firstSymbol. `values` holds 50 outline values.
SHAPE_SYMBOLS OutlineSymbols(const std::int32_t* values, int start, int end, int levelOffset, int q,
                             std::uint8_t firstSymbol);

// Template level (template ranking), first symbol TemplateLabelSymbol (shape_tree.h).
int TemplateShapeWalk(int start, int end, std::uint16_t label, int levelOffset, const std::uint16_t* tree,
                      const std::int32_t* outline, std::uint16_t morphologyClass, const LEVEL_TABLE& levels);
int TemplateShapeLearn(int start, int end, std::uint16_t label, std::uint16_t* tree, const std::int32_t* outline,
                       std::uint16_t* nodeCounter, std::uint32_t amplitude, std::uint16_t morphologyClass,
                       const LEVEL_TABLE& levels);

// Class level (QRS_CLASS_II). The classification mode is 1 to 5; other values count as 1.
std::uint8_t ClassLabelSymbol(std::uint16_t label, std::int32_t slope);
int ClassTolerance(int mode, std::uint32_t amplitude, const LEVEL_TABLE& levels);
int ClassShapeWalk(int start, int end, std::uint16_t label, int levelOffset, const std::uint16_t* tree,
                   const std::int32_t* values, std::int32_t slope, const LEVEL_TABLE& levels);
int ClassShapeLearn(int start, int end, std::uint16_t label, std::uint16_t* tree, const std::int32_t* values,
                    std::uint16_t* nodeCounter, std::uint32_t amplitude, std::int32_t slope, int mode,
                    const LEVEL_TABLE& levels);
