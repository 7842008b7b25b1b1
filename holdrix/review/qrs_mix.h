// The QRS-mix beat list of the open record ('Q': one 112-byte item a beat) in memory while
// screen mode 37 is shown: its classes, the class lists by beat kind, the class edits, and
// the passes that rewrite the beat records of the result file from it.
//   kMixClasses / kMixWave / kMixKinds       256 classes, 50-point waves, 8 kind pages
//   MixClassRecord / QRSMIX_STRUC            the class records built from the items
//   MIX_PAIR / MixKindList                   {class, beats}, largest first, {-1, -1} empty
//   MIX_CELL / MIX_PAGE_STATE                the class pages' pointer and page state
//   QRSMIX_STATE / MixState                  the one instance
//   OpenQrsMix / CloseQrsMix / IsQrsMixOpen (review_services.h) / ReloadQrsMix
//   GetDominantMixClass / SelectMixClassKind / RelabelMixClasses / MergeMixClasses / SplitMixClass
//   RebuildBeatMarks / MarkArtefactBeats     passes over the result file alone
//   BuildMixClasses / MixClassShapes / BuildMixClassShapes / LoadMixClassesFromAnalysis
//   InsertMixKindList / BuildMixPalette
//   MixKindIndex / MixCodeFromLabel / FreeMixClass / ClearMixPointerState / AddItemToMixRecord
//   CurrentMixKind                           the kind page shown (2, 4, 8, 16, 32, 64, 4096, 8192)
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "holdrix/analysis/beats/beat_block.h"
#include "platform/gdi/gdi_types.h"

constexpr int kMixClasses = 256;
constexpr int kMixWave = 50;
constexpr int kMixValues = 256;
constexpr int kMixKinds = 8;
constexpr int kFirstMarkClass = 237;
constexpr int kMixCellsPerPage = 30;  // class cells and beat cells a page at most

struct MixClassRecord {
    std::uint16_t code = 0;
    std::uint32_t beats = 0;
    std::uint32_t selected = 0;
    std::int32_t fixed = -1;
    std::uint32_t hist1[kMixValues][kMixWave];
    std::uint32_t hist2[kMixValues][kMixWave];
    std::uint32_t mean1[kMixWave];
    std::uint32_t mean2[kMixWave];
};

struct QRSMIX_STRUC {
    std::uint32_t count = 0;  // classes with at least one beat
    MixClassRecord classes[kMixClasses];
};

struct MIX_PAIR {
    std::int32_t cls = -1;
    std::int32_t beats = -1;
};
using MixKindList = std::array<MIX_PAIR, kMixClasses>;

struct MIX_CELL {
    int valid = 0;
    plat::RECT rect[2];  // the class cell's upper and lower band; a beat cell uses rect[0]
};

struct MIX_PAGE_STATE {
    int classPage = 0, beatPage = 0;
    int classesPerPage = 0, beatsPerPage = 0;
    int classGap = 0, beatGap = 0;
    MIX_CELL classCells[kMixCellsPerPage];
    MIX_CELL beatCells[kMixCellsPerPage];
    int cell = 0, beatCell = 0;
    int classClickPending = 0, beatClickPending = 0;
    int lastMessage = 0;
    plat::POINT lastPoint{};
    int highlightedCell = -1, highlighted = 0;
    int highlightedBeat = -1, beatHighlighted = 0;
    int currentClass = -1;
    int rangeMode = 0, preview = 0, marksMode = 0;
    int pressed1 = 0, pressed2 = 0;
    int startColumn = 0, startValue = 0, endColumn = 0, endValue = 0;
    int rangeChannel = 1;
    int fixedWarning = 0;  // a right click tried a class the operator fixed (told after the paint)
};

struct QRSMIX_STATE {
    int open = 0;
    std::vector<QRSMIX_ITEM> items;
    std::unique_ptr<QRSMIX_STRUC> mix;
    MixKindList lists[kMixKinds];
    int kind = 0;          // the kind shown (its code), 0 before the first page
    int currentList = 0;   // index into lists
    MIX_PAGE_STATE page;
    std::unique_ptr<MixClassRecord> previewK, previewS;
    plat::COLORREF palette[256] = {};
    // A class's histograms and means are built when a page first shows the class (its
    // beats, code, selection and fixed mark always hold): 1 once they are, 0 after a rebuild.
    std::uint8_t shapesBuilt[kMixClasses] = {};
    // Set by LoadMixClassesFromAnalysis when the result file holds every class and code the
    // items now have (the next rebuild then skips its pass over the file), with the fixed
    // mark of each class's first beat; any edit clears it.
    int fileAgrees = 0;
    std::int8_t firstFixed[kMixClasses] = {};
};

QRSMIX_STATE& MixState();

int OpenQrsMix();
void ReloadQrsMix();
int GetDominantMixClass();
void SelectMixClassKind(int kind);
void RelabelMixClasses(int code);
int MergeMixClasses();
int SplitMixClass();
void RebuildBeatMarks();
void MarkArtefactBeats();

// Rebuilds the class records' counts and the lists from the items, then writes each beat's
// class into the result file. The histograms and means wait for MixClassShapes.
void BuildMixClasses();
// The class record with its histograms and means built (one pass over the items for all the
// classes asked that lack them), null for a number outside 0..255 or without the state.
const MixClassRecord* MixClassShapes(int cls);
void BuildMixClassShapes(const int* classes, int count);
int LoadMixClassesFromAnalysis();
void InsertMixKindList(MixKindList* list, int cls, int beats);
void BuildMixPalette();
// 0..7 by the kind lists' order (normal, S, V, blocked, fusion, paced, artefact, undefined),
// -1 for a code of no list (a bare 4 among them; the S page is chosen by 4 all the same).
int MixKindIndex(int code);
std::uint16_t MixCodeFromLabel(std::uint16_t label);
// The lowest class 0..236 without beats, -1 when none.
int FreeMixClass();
void ClearMixPointerState();
// One item into a class record (its histograms, means' sums and beat count).
void AddItemToMixRecord(MixClassRecord* record, const QRSMIX_ITEM& item);
// Divides a record's mean sums by its beat count.
void FinishMixRecord(MixClassRecord* record);
int CurrentMixKind();
