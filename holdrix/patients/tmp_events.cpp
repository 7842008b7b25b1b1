// The diary's working events.
//   kEventSlots, FillTmpEvents, StoreTmpEvents
#include "holdrix/patients/tmp_events.h"

#include <cstdio>
#include <cstring>
#include <string>

// Copies eleven diary slots of an admission table into a working record with captions and item
// ids, and copies the slots back after editing. FillTmpEvents and StoreTmpEvents go through this
// same map, so event 3 comes from diary slot 10 and returns there, while slots 3 to 9 are left
// alone.
const int kEventSlots[kEventCount] = {0, 1, 2, 10, 11, 12, 13, 14, 15, 16, 17};

namespace {

const std::uint32_t kCaptionIds[kEventCount] = {1422, 1426, 1430, 1431, 1432, 1434, 1442, 1443, 1444, 1438, 1440};
const std::uint32_t kStripIds[kEventCount] = {1419, 1423, 1427, 1428, 1429, 1433, 1435, 1436, 1441, 1437, 1439};
const char* const kCaptions[kEventCount] = {
    "Medicine (1):", "Medicine (2):", "Medicine (3):", "Cigarette:",    "Coffee:", "Alcoholic:",
    "Chest pain:",   "Palpitation:",  "Dyspnoea:",     "Indisposition:", "Faint:",
};

// The description of the first set DURR item whose code the list holds; "----" for none.
std::string FirstDuringMedicine(const IH_TAB& table, const std::vector<CODE_LIST_ENTRY>& durr) {
    for (const CODE_ITEM& item : table.medicineDuring) {
        if (!item.set) continue;
        char code[kCodeSize] = {};
        std::memcpy(code, item.text, sizeof code - 1);
        const int at = FindCodeEntry(durr, code);
        // A code that is not in the list does not end the search; the next set item is tried.
        if (at >= 0) return std::string(durr[at].description, strnlen(durr[at].description, kCodeDescriptionSize));
    }
    return "----";
}

}  // namespace

void FillTmpEvents(TMP_EVENTS* events, const IH_TAB& table, const std::vector<CODE_LIST_ENTRY>& durr) {
    // This also zeroes the strip rectangles, which the loop below does not fill.
    std::memset(events, 0, sizeof *events);
    const std::string medicine = FirstDuringMedicine(table, durr);
    for (int k = 0; k < kEventCount; ++k) {
        events->captionIds[k] = kCaptionIds[k];
        events->stripIds[k] = kStripIds[k];
        events->slots[k] = table.diary[kEventSlots[k]];
        // The three medicine captions share one description, for example "Medicine (2): ----" when
        // none was found.
        if (k < 3)
            std::snprintf(events->captions[k], kEventCaptionSize, "%s %s", kCaptions[k], medicine.c_str());
        else
            std::snprintf(events->captions[k], kEventCaptionSize, "%s", kCaptions[k]);
    }
}

void StoreTmpEvents(const TMP_EVENTS& events, IH_TAB* table) {
    for (int k = 0; k < kEventCount; ++k) table->diary[kEventSlots[k]] = events.slots[k];
}
