// kEventKindNames, StoredStripKind, LayoutReport, ReportSlotName
#include "holdrix/reports/report_layout.h"

#include <utility>
#include <vector>

// Turns print options and a recording's event index into an ordered list of page plans, plus a
// table giving each section's page count and first page. LayoutReport fills in missing inputs and
// hands them to a Sequencer, whose Run appends the sections in turn, with the length of the page
// list as the running page counter. Strips are first grouped by StoredStripKind, then stacked down
// the pages.
const char* const kEventKindNames[kOptEventKinds] = {
    "Patient marker", "SVES",  "S_COU", "S_SAL", "S_VT",   "S_FIB",   "S_FLU",   "VES",     "V_COU", "V_SAL", "V_T",
    "V_BIG",          "RONT",  "V_FIB", "V_FLU", "L_ASY",  "L_LONG",  "L_BRADY", "ST_ELEV", "ST_DEPR", "USER",
};

namespace {

constexpr int kStoredStripType = 2;
constexpr int kKindInByte7 = 219;

class Sequencer {
public:
    explicit Sequencer(const REPORT_INPUT& in) : in_(in) {}

    // Pages follow the order of these calls, not the slot numbers: turbulence (slot 12) comes
    // before the strips (slot 9). With only trends and ST chosen and two channels, trends is page
    // 0, ST is 1 and 2, turbulence 3, and strips start at 4. Run serves once, since it moves the
    // result out.
    REPORT_LAYOUT Run() {
        const std::uint8_t* b = in_.set->bytes;
        if (!in_.dForm) {
            Single(b[kOptSummary], kSlotSummary);
            Single(b[kOptTrends], kSlotTrends);
            Single(b[kOptExtremes], kSlotExtremes);
            Single(b[kOptSt], kSlotSt1);
            Single(b[kOptSt], kSlotSt2);
            Single(b[kOptSt] && in_.channels >= 3, kSlotSt3);
            Single(b[kOptHrvT], kSlotHrvT);
            Single(b[kOptHrvF], kSlotHrvF);
            Single(b[kOptPacemaker], kSlotPacemaker);
            Single(true, kSlotTurbulence);
        }
        Strips();
        if (!in_.dForm) FullDisclosure();
        return std::move(out_);
    }

private:
    int Counter() const { return static_cast<int>(out_.pages.size()); }

    // The returned reference holds only until the next page is added, when the vector may move its
    // elements.
    REPORT_PAGE_PLAN& NewPage(int slot) {
        out_.pages.emplace_back();
        out_.pages.back().slot = slot;
        return out_.pages.back();
    }

    void Single(bool on, int slot) {
        if (!on) return;
        // Must come before NewPage: Counter still gives the index the new page will get.
        out_.slots[slot] = {1, Counter()};
        NewPage(slot);
    }

    // The stored strips the options take, by kind, each kind's in the list's order: one pass
    // over the list (a report lays its pages out again for every page it draws).
    std::vector<std::vector<std::size_t>> TakenByKind() const {
        std::vector<std::vector<std::size_t>> taken(kOptEventKinds);
        const std::uint8_t* b = in_.set->bytes;
        const std::vector<EVENT_ITEM>& events = *in_.events;
        for (std::size_t i = 0; i < events.size(); ++i) {
            const int k = StoredStripKind(events[i]);
            if (k >= 0 && (b[kOptFirstEventKind + k] || (b[kOptSelectedEvents] && events[i].copied[7] == 1)))
                taken[static_cast<std::size_t>(k)].push_back(i);
        }
        return taken;
    }

    // On the title page one kind has its caption at 29 and strips at 38, 91, 144 and 197; y then
    // reaches 250, past 207, which closes the page. On a later page three kinds of one strip each
    // leave y at 206, still open, but 206 + 9 + 50 = 265 exceeds 257, so a fourth kind opens a new
    // page.
    void Strips() {
        const int first = Counter();
        bool titled = false;
        int y = 0;  // the next row's top; 0 when the last strip closed its page
        const std::vector<std::vector<std::size_t>> taken = TakenByKind();
        for (int k = 0; k < kOptEventKinds; ++k) {
            bool captioned = false;
            for (const std::size_t i : taken[static_cast<std::size_t>(k)]) {
                if (!titled) {
                    NewPage(kSlotEvents).boxes.push_back({kBoxSectionTitle, 0, kStripTitleTop, -1});
                    y = kStripFirstRow;
                    titled = true;
                }
                if (!captioned) {
                    // A caption opens a new page when its strip would not end above the footer.
                    if (y + kStripCaptionStep + kStripHeight > kStripBottom) y = 0;
                    // A zero y always arrives here, because closing a page also clears captioned;
                    // no strip is ever placed at 0.
                    if (y == 0) {
                        NewPage(kSlotEvents);
                        y = kStripHeaderEnd;
                    }
                    out_.pages.back().boxes.push_back({kBoxKindCaption, k, y, -1});
                    y += kStripCaptionStep;
                    captioned = true;
                }
                out_.pages.back().boxes.push_back({kBoxStrip, k, y, static_cast<int>(i)});
                y += kStripStep;
                if (y >= kStripPageEnd) {
                    y = 0;
                    captioned = false;  // drawn again at the top of the next page
                }
            }
        }
        if (Counter() > first) out_.slots[kSlotEvents] = {Counter() - first, first};
    }

    void FullDisclosure() {
        if (!in_.set->bytes[kOptFullDisclosure]) return;
        const int first = Counter();
        PRINT_PAGE_ENTRY entry;
        for (int i = 0; PrintListGetPage(&entry, i); ++i) NewPage(kSlotFullDisclosure).entry = entry;
        if (Counter() > first) out_.slots[kSlotFullDisclosure] = {Counter() - first, first};
    }

    const REPORT_INPUT& in_;
    REPORT_LAYOUT out_;
};

}  // namespace

// With 219 in copied[6] the kind comes from copied[3], so a 7 there gives VES. Kinds beyond the
// table become -1, which TakenByKind skips.
int StoredStripKind(const EVENT_ITEM& item) {
    if (item.kind != kStoredStripType) return -1;
    int kind = item.copied[6];
    if (kind == kKindInByte7) kind = item.copied[3];
    return kind < kOptEventKinds ? kind : -1;
}

// The local copy must outlive the Sequencer, which keeps a reference to it. Null events count as
// an empty list; even with a null option set, a record not in D form gets its turbulence page.
REPORT_LAYOUT LayoutReport(const REPORT_INPUT& input) {
    static const std::vector<EVENT_ITEM> kNoEvents;
    REPORT_INPUT in = input;
    if (!in.events) in.events = &kNoEvents;
    static const PRINT_OPTION_SET kNoSections{};
    if (!in.set) in.set = &kNoSections;
    return Sequencer(in).Run();
}

const char* ReportSlotName(int slot) {
    static const char* const kNames[kReportSlots] = {
        "Summary", "Trends", "Extremes", "ST 1", "ST 2", "ST 3", "HRV-T", "HRV-F", "Pacemaker", "Events",
        "Full Disclosure", "", "Turbulence", "", "", "",
    };
    return slot >= 0 && slot < kReportSlots ? kNames[slot] : "";
}
