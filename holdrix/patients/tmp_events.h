// TMP_EVENTS: the working copy of the eleven diary events that the diary dialogs draw and
// edit, with their captions, item ids and strip rectangles. Events 0-2 pair with the
// admission table's diary slots 0-2 (the medicines), events 3-10 with slots 10-17.
//   offset  width         content
//   0       11 u32        item ids of the caption statics
//   44      11 x 200      captions
//   2244    11 u32        item ids of the event strips
//   2288    11 x 4 i32    strip rectangles (left, top, right, bottom) for hit testing
//   2464    11 x 189      the events' diary slots
//
//   TMP_EVENTS, kEventSlots
//   FillTmpEvents    ids, captions and slots from a table and the loaded DURR list
//   StoreTmpEvents   the slots back into the table
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "holdrix/recordings/code_lists.h"
#include "holdrix/recordings/ih_tab.h"

constexpr int kEventCount = 11;
constexpr std::size_t kEventCaptionSize = 200;

struct TMP_EVENTS {
    std::uint32_t captionIds[kEventCount];
    char captions[kEventCount][kEventCaptionSize];
    std::uint32_t stripIds[kEventCount];
    std::int32_t stripRects[kEventCount][4];
    DIARY_SLOT slots[kEventCount];
};
static_assert(offsetof(TMP_EVENTS, captions) == 44 && offsetof(TMP_EVENTS, stripIds) == 2244 &&
              offsetof(TMP_EVENTS, stripRects) == 2288 && offsetof(TMP_EVENTS, slots) == 2464);

// The admission table's diary slot of each event.
extern const int kEventSlots[kEventCount];

// Clears the record, sets the item ids, copies the slots and writes the captions; the three
// medicine captions are followed by the description of the table's first set
// during-the-recording medicine found in `durr` (code list 20), or by "----" when none is.
void FillTmpEvents(TMP_EVENTS* events, const IH_TAB& table, const std::vector<CODE_LIST_ENTRY>& durr);
void StoreTmpEvents(const TMP_EVENTS& events, IH_TAB* table);
