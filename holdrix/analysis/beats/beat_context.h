// The per-lead working record of one beat, eight per lead in a ring; the beat being
// decided is always the one three behind the newest. The detector writes the three
// detector values and the source flag; beat measurement fills the measures, the beat check
// and decision the label, reason and scores, the shape-code tree the shape code.
//   BEAT_CONTEXT, kContextSlots, kWindowSize, kTemplateSamples, kStLevels
//   kLabelNone .. kLabelPaced   the beat result words and class labels
#pragma once

#include <cstdint>

constexpr int kContextSlots = 8;
constexpr int kWindowSize = 100;       // double-resolution window, two indexes a sample
constexpr int kTemplateSamples = 50;
constexpr int kStLevels = 12;

constexpr std::uint16_t kLabelNone = 1023;      // not a usable beat
constexpr std::uint16_t kLabelArtefact = 1021;  // in an artefact-marked stretch
constexpr std::uint16_t kLabelN = 2;
constexpr std::uint16_t kLabelS = 4;
constexpr std::uint16_t kLabelV = 8;
constexpr std::uint16_t kLabelB = 16;
constexpr std::uint16_t kLabelF = 32;
constexpr std::uint16_t kLabelPaced = 64;

struct BEAT_CONTEXT {
    std::uint8_t leadNumber;             // 1, 2 or 3: picks the lead's rings in the channel
    std::uint16_t* shapeTree;            // the lead's shape-code tree (leads 1 and 2)
    std::uint16_t* shapeNodeCounter;     // the lead's node counter (leads 1 and 2)
    std::uint32_t measured;              // set by the mixer once the beat is measured
    std::uint32_t accepted;              // the beat check let the beat through
    std::uint8_t detectorByte[2];        // the lead's two noise states, copied in by the mixer
    std::uint16_t ringPosition;          // ring index of the R sample
    std::uint16_t secondRingPosition;
    std::uint32_t beatTime;              // samples of R since the recording start
    std::uint32_t referenceTime;         // the beat check may move it
    std::uint32_t paced;
    std::uint32_t artefactMarked;
    std::uint16_t labelWord;             // 1023 none, else a class label
    std::int32_t prematurity;
    std::int32_t window[kWindowSize];
    std::uint16_t templateSamples[kTemplateSamples];
    std::uint16_t qrsDuration;           // offset index - onset index (0 if negative)
    std::uint16_t peakToPeak;
    std::uint16_t morphologyCode;        // 11, 12, 21, 22, 23, 24, 31, 41 or 51
    std::uint16_t morphologyClass;       // 1 to 4
    std::uint16_t qrsWidth;              // samples
    std::uint16_t initialWidth, mainWidth, terminalWidth;  // samples
    std::int32_t totalArea;
    std::int32_t initialArea, mainArea, terminalArea;
    std::int32_t baselineLevel;          // 255 when no flat pre-QRS stretch was searched
    std::uint16_t baselineIndex;
    std::uint32_t onsetTime, extremeTime, offsetTime;
    std::uint32_t onsetValue, extremeValue, offsetValue;
    std::uint16_t valleyDepth;
    std::uint32_t flutter;
    std::uint16_t atrialDistance;        // 0 or 1: none
    std::uint16_t atrialDistanceFiltered;
    std::uint16_t postQrsPosition;       // samples after the offset, 0: none
    std::int32_t postQrsAmplitude;
    std::uint16_t postQrsFit[3];
    std::uint16_t decisionReason;
    std::int32_t ectopyScore;
    std::int32_t ectopyScoreCopy;
    std::uint32_t noiseScore[2];
    std::uint8_t stPosition;
    std::uint8_t preQrsPosition;
    std::int32_t isoelectricLevel;
    std::int32_t prLevel;
    std::int32_t preOnsetLevel;
    std::int32_t stLevels[kStLevels];
    std::uint16_t shapeCode;
    std::uint16_t detectorValue[3];      // filter value at the peak, activity at the peak, minimum activity
    std::uint16_t onsetIndex, offsetIndex, jIndex;
    std::int32_t windowMaximum;
    std::int32_t windowMinimum;
    std::uint16_t maximumIndex, minimumIndex;
    std::int32_t steepestRise, steepestFall;
    std::uint16_t steepestRiseIndex, steepestFallIndex;
    std::uint8_t polarity;
    std::int32_t stSlope;
    std::uint16_t sourceFlag;            // AltSourceMode when the beat was found
};
