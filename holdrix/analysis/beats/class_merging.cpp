// Class merging, class re-learning with joint groups, and the QRS-mix classes.
//   InitPairTable, PairNumber, MergeTemplatesByCode, MergeLeadClasses, RelearnClassCodes,
//   QRS_CLASS_II, AssignMixClasses
#include "holdrix/analysis/beats/class_merging.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <new>

#include "holdrix/analysis/beats/beat_list_blocks.h"
#include "holdrix/analysis/beats/outline_tree.h"
#include "holdrix/analysis/beats/shape_tree.h"
#include "holdrix/analysis/beats/template_ranking.h"
#include "holdrix/base/journal.h"

// Turns per-lead templates into beat classes and then into QRS-mix classes, in three passes that
// hand their results on through the class table. MergeLeadClasses has to run first: it numbers
// each beat's pair of lead codes and fills the table. QRS_CLASS_II then learns the class outlines
// again and numbers the new code pairs as joint groups, and AssignMixClasses uses the group sizes
// to label beats and items. The first two passes number pairs with a PAIR_TABLE of their own,
// whose rows are emptied one ahead of use.
static void EmptyPairRow(PAIR_TABLE* t, std::uint16_t row) {
    const auto first = t->number.begin() + static_cast<std::ptrdiff_t>(row) * 1024;
    std::fill(first, first + 1024, kPairEmpty);
}

bool InitPairTable(PAIR_TABLE* t) {
    try {
        t->row.assign(1024, kPairEmpty);
        // The numbers are left unset here. Only row 0 is emptied below, since it is the first to
        // be handed out; PairNumber prepares each later one.
        t->number.resize(1024 * 1024);
    } catch (const std::bad_alloc&) {
        return false;
    }
    t->nextRow = 0;
    t->nextNumber = 0;
    EmptyPairRow(t, 0);
    return true;
}

// The counter stops at kPairCap, so 0 to 1021 are handed out once each and 1022 goes to every
// request after that. Callers never get 1023 or kPairEmpty.
static std::uint16_t HandOut(std::uint16_t* next) {
    const std::uint16_t n = *next;
    if (*next < kPairCap) ++*next;
    return n;
}

std::uint16_t PairNumber(PAIR_TABLE* t, std::uint16_t c1, std::uint16_t c2) {
    std::uint16_t& row = t->row[c1 & 1023];
    // A first code met for the first time takes the row that is already emptied. At the cap
    // nextRow no longer moves, so row 1022 is not emptied again; otherwise the codes sharing it
    // would lose the numbers already given.
    if (row == kPairEmpty) {
        const std::uint16_t before = t->nextRow;
        row = HandOut(&t->nextRow);
        // The row handed out next is emptied now: every row up to nextRow is.
        if (t->nextRow != before) EmptyPairRow(t, t->nextRow);
    }
    std::uint16_t& number = t->number[static_cast<std::size_t>(row) * 1024 + (c2 & 1023)];
    if (number == kPairEmpty) number = HandOut(&t->nextNumber);
    return number;
}

int MergedCodeCount(const TEMPLATE_ENTRY* table) {
    // Entries with a count of 0 are included, because LeadClassCode does not look at the count and
    // may return their code as an index into the merged entries.
    int codes = 0;
    for (int i = 0; i < kTemplateEntries; ++i)
        if (table[i].finalShapeCode < kNoTemplate) codes = std::max(codes, table[i].finalShapeCode + 1);
    return codes;
}

void MergeTemplatesByCode(const TEMPLATE_ENTRY* table, MERGED_TEMPLATE* merged, int codes) {
    for (int i = 0; i < codes; ++i) merged[i] = MERGED_TEMPLATE{};
    for (int i = 0; i < kTemplateEntries; ++i) {
        const TEMPLATE_ENTRY& e = table[i];
        if (e.count == 0 || e.finalShapeCode >= kNoTemplate) continue;
        MERGED_TEMPLATE& m = merged[e.finalShapeCode];
        // Widened to 64 bits so that the products and their sums do not overflow. The entry's
        // values are already averages, so each is weighted by its count: 30 beats at 80 and 10 at
        // 100 give (2400 + 1000) / 40 = 85.
        const std::int64_t p = e.count;
        m.population += e.count;
        m.measure[0] += p * e.durationSum;
        m.measure[1] += p * e.ectopySum;
        m.measure[2] += p * e.peakToPeakSum;
        m.measure[3] += p * e.onsetSum;
        m.measure[4] += p * e.jPointSum;
        m.measure[5] += p * e.areaSum;
        for (int k = 0; k < kTemplateSamples; ++k) m.outline[k] += p * e.sampleSums[k];
        // Not weighted: the last entry in table order with this code decides the label.
        m.label = e.label;
        m.otherCount += e.otherCount;
        m.ventricularCount += e.ventricularCount;
    }
    for (int i = 0; i < codes; ++i) {
        MERGED_TEMPLATE& m = merged[i];
        // A code named only by empty entries, or by none, stays all zero and must not reach the
        // divisions.
        if (m.population == 0) continue;
        for (auto& v : m.measure) v /= m.population;
        for (auto& v : m.outline) v /= m.population;
    }
}

namespace {

// Per-class sums taken from the beats themselves during the walk, beside what the templates
// supply.
struct CLASS_BEATS {
    std::uint32_t count;
    std::int64_t score[2];
    std::uint32_t atrial;
};

std::uint16_t LeadClassCode(const TEMPLATE_ENTRY* table, std::uint16_t leadWord) {
    // The low ten bits of the lead word are the template number. A missing template and a template
    // without a usable code both come back as kNoTemplate, which callers test before indexing the
    // merged entries.
    const std::uint16_t t = leadWord & 1023;
    if (t == kNoTemplate) return kNoTemplate;
    const std::uint16_t code = table[t].finalShapeCode;
    return code < kNoTemplate ? code : kNoTemplate;
}

}  // namespace

bool MergeLeadClasses(FileHandle file, const TEMPLATE_ENTRY* const templates[2], CLASS_ENTRY* classes) {
    PAIR_TABLE pairs;
    std::vector<MERGED_TEMPLATE> merged[2];
    std::vector<CLASS_BEATS> beats;
    // Each lead's entries reach its largest code, the only ones a beat's code can name.
    int codes[2];
    try {
        for (int l = 0; l < 2; ++l) {
            codes[l] = MergedCodeCount(templates[l]);
            merged[l].resize(static_cast<std::size_t>(codes[l]));
        }
        beats.assign(kClassEntries, CLASS_BEATS{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The last allocation. The class table is cleared only after it, so running out of memory up
    // to here leaves classes and file untouched.
    if (!InitPairTable(&pairs)) return false;
    for (int l = 0; l < 2; ++l) MergeTemplatesByCode(templates[l], merged[l].data(), codes[l]);
    for (int i = 0; i < kClassEntries; ++i) classes[i] = CLASS_ENTRY{};

    const bool ok = ForEachBeatBlock(file, true, [&](BEAT_BLOCK& block) {
        for (int k = 0; k < block.count; ++k) {
            BEAT_RECORD& r = block.records[k];
            // Such a beat keeps its mark and counts towards no class.
            if (r.classIndex == kNoClass) continue;
            const std::uint16_t c1 = LeadClassCode(templates[0], r.leadWord[0]);
            const std::uint16_t c2 = LeadClassCode(templates[1], r.leadWord[1]);
            // Numbers follow first appearance in the file, so the order of the beats decides the
            // class numbers. The old class index is replaced in the record.
            const std::uint16_t n = PairNumber(&pairs, c1, c2);
            r.classIndex = n;
            CLASS_ENTRY& c = classes[n];
            ++c.population;
            // Rewritten by each beat with the same pair. Where pairs share a number past the cap,
            // the last beat's pair remains.
            c.code[0] = c1;
            c.code[1] = c2;
            CLASS_BEATS& b = beats[n];
            ++b.count;
            b.score[0] += r.ectopyScore[0];
            b.score[1] += r.ectopyScore[1];
            // A beat counts once even when both leads have a value, so the percentage below cannot
            // pass 100.
            if (r.filteredAtrial[0] != 0 || r.filteredAtrial[1] != 0) ++b.atrial;
        }
    });
    if (!ok) return false;

    for (int n = 0; n < kClassEntries; ++n) {
        CLASS_ENTRY& c = classes[n];
        if (c.population == 0) continue;
        const CLASS_BEATS& b = beats[n];
        // No group yet. QRS_CLASS_II fills it in, and AssignMixClasses treats any value from 1024
        // up as a group of size 0.
        c.jointGroup = 0xFFFF;
        c.state = 0;
        c.counter[1] = c.counter[2] = 0;
        // Rounded down: 37 of 150 beats give 3700 / 150 = 24.
        c.atrialPercent = b.count ? static_cast<std::uint16_t>(b.atrial * 100 / b.count) : 0;
        c.relearnedCode[0] = c.relearnedCode[1] = kNoClass;
        for (int l = 0; l < 2; ++l) {
            if (c.code[l] == kNoTemplate) {
                // A lead without a template gets a flat outline of 255, while its measures keep
                // the zeros from the clearing above.
                for (auto& v : c.outline[l]) v = 255;
                continue;
            }
            const MERGED_TEMPLATE& m = merged[l][c.code[l]];
            c.measure1[l] = static_cast<std::uint32_t>(m.measure[0]);
            c.amplitude[l] = static_cast<std::uint32_t>(m.measure[2]);
            c.onset[l] = static_cast<std::uint32_t>(m.measure[3]);
            c.offset[l] = static_cast<std::uint32_t>(m.measure[4]);
            c.measure6[l] = static_cast<std::int32_t>(m.measure[5]);
            // Taken from the class's own beats, so two classes sharing a lead code can differ here
            // although their outline and measures agree.
            c.ectopyMean[l] = b.count ? static_cast<std::int32_t>(b.score[l] / b.count) : 0;
            for (int k = 0; k < kOutlineValues; ++k) c.outline[l][k] = static_cast<std::int32_t>(m.outline[k]);
        }
        // Lead 0 decides the label whenever it has a code; lead 1 counts only without it.
        if (c.code[0] != kNoTemplate) c.newLabel = merged[0][c.code[0]].label;
        else if (c.code[1] != kNoTemplate) c.newLabel = merged[1][c.code[1]].label;
        else c.newLabel = kLabelA;
    }
    return true;
}

void RelearnClassCodes(CLASS_ENTRY* classes, std::uint16_t* const trees[2], const LEVEL_TABLE& levels, int mode,
                       std::uint16_t counters[2]) {
    std::uint32_t population[kClassEntries];
    for (int i = 0; i < kClassEntries; ++i) population[i] = classes[i].population;
    POPULATION_ORDER order[kClassEntries];
    // The order matters: each class that finds no match adds its shape to the tree, and later
    // classes are tried against it.
    const int n = OrderByPopulation(population, kClassEntries, order);
    counters[0] = counters[1] = 0;
    for (int k = 0; k < n; ++k) {
        CLASS_ENTRY& c = classes[order[k].number];
        for (int l = 0; l < 2; ++l) {
            if (c.code[l] == kNoTemplate) {
                c.relearnedCode[l] = kNoClass;
                continue;
            }
            // Halved to the scale of the outline. An onset of 81 and an offset of 140 become 40
            // and 70, so the length is 30 and the starts tried run from 37 to 43.
            const int onset = static_cast<int>(c.onset[l] / 2);
            const int offset = static_cast<int>(c.offset[l] / 2);
            const int start = onset - 3;
            const int length = offset - onset;
            // -1 means no match so far. Up to 7 starts with 5 values of d are walked, 35 in all,
            // and the first hit ends both loops, so an earlier start wins over a nearer one.
            int node = -1;
            for (int s = start; s < start + 7 && node == -1; ++s)
                for (int d = -2; d <= 2 && node == -1; ++d)
                    node = ClassShapeWalk(s, s + length, c.newLabel, d, trees[l], c.outline[l], c.measure6[l], levels);
            // Learned at the unshifted onset and offset, and only after every walk has failed, so
            // a known shape does not get a second node.
            if (node == -1)
                node = ClassShapeLearn(onset, offset, c.newLabel, trees[l], c.outline[l], &counters[l], c.amplitude[l],
                                       c.measure6[l], mode, levels);
            c.relearnedCode[l] = static_cast<std::uint16_t>(node);
        }
    }
}

bool QRS_CLASS_II(CLASS_ENTRY* classes, const LEVEL_TABLE& levels, int mode) {
    std::uint16_t counters[2] = {0, 0};
    {
        // The re-learning makes few nodes (at most one a class): its trees stay in small
        // pages, where a large page would cost more to fault in and hold than the nodes.
        std::vector<std::uint16_t, UnsetAllocator<std::uint16_t>> tree[2];
        try {
            // Resizing does not clear the entries, so StartShapeTree has to run on both trees
            // before the first walk.
            for (auto& t : tree) t.resize(kTreeEntries);
        } catch (const std::bad_alloc&) {
            return false;
        }
        std::uint16_t* const trees[2] = {tree[0].data(), tree[1].data()};
        for (int l = 0; l < 2; ++l) StartShapeTree(trees[l], &counters[l]);
        RelearnClassCodes(classes, trees, levels, mode, counters);
    }
    char line[96];
    std::snprintf(line, sizeof line, "  ->-> ... anal <QRS_CLASS_II ch1:%d, ch2:%d", counters[0], counters[1]);
    WriteJournal(line);
    PAIR_TABLE pairs;
    // The trees are already released by the block above. If this fails, the classes keep their new
    // codes but have no joint group.
    if (!InitPairTable(&pairs)) return false;
    for (int i = 0; i < kClassEntries; ++i) {
        CLASS_ENTRY& c = classes[i];
        if (c.population == 0) continue;
        // A lead without a template enters as kNoClass, so classes lacking the same lead are
        // grouped by the code of the other one.
        c.jointGroup = PairNumber(&pairs, c.relearnedCode[0], c.relearnedCode[1]);
    }
    return true;
}

namespace {

bool IsSingleLabel(std::uint16_t l) {
    // Compared whole, not bit by bit: a label combining several of these does not count as single.
    return l == kLabelN || l == kLabelV || l == kLabelB || l == kLabelF || l == kLabelPaced;
}

std::uint32_t SmallGroupClass(std::uint16_t l) {
    switch (l) {
        case kLabelN: return kMixClassN;
        case kLabelB: return kMixClassB;
        case kLabelF: return kMixClassF;
        case kLabelV: return kMixClassV;
        // Reached only for kLabelPaced, since the caller asks IsSingleLabel first.
        default: return kMixClassP;
    }
}

}  // namespace

bool AssignMixClasses(FileHandle file, const CLASS_ENTRY* classes, QRSMIX_ITEM* items, std::uint32_t itemCount) {
    std::vector<std::uint64_t> groupSize(1024, 0);
    std::uint64_t total = 0;
    for (int i = 0; i < kClassEntries; ++i) {
        if (classes[i].population == 0) continue;
        total += classes[i].population;
        // A class without a group still counts in the total, and the test keeps 0xFFFF from
        // indexing past the sizes.
        if (classes[i].jointGroup < 1024) groupSize[classes[i].jointGroup] += classes[i].population;
    }
    // A group is large from a thousandth of all class beats, but at least 10: 104,000 beats give a
    // limit of 104, and 5,000 give 10 instead of 5.
    const std::uint64_t limit = std::max<std::uint64_t>(10, total / 1000);
    std::vector<std::uint32_t> groupMix(1024, 0xFFFFFFFFu);
    std::uint32_t nextEven = 0;
    // Both run on across blocks: position is the sum of the RR values from the first beat, and j
    // only moves forward. Blocks must therefore come in beat order and items in ascending
    // position.
    std::uint32_t position = 0;
    std::uint32_t j = 0;

    return ForEachBeatBlock(file, true, [&](BEAT_BLOCK& block) {
        for (int k = 0; k < block.count; ++k) {
            BEAT_RECORD& r = block.records[k];
            // Added before any continue, since a beat left out would shift all later positions.
            // The RR sits above bit 0: a word of 401 gives 200.
            position += (r.rrWord >> 1) & 1023;
            while (j < itemCount && items[j].position < position) ++j;
            // No item lies exactly at this beat, so the record is marked as unlinked. Items passed
            // over on the way stay unchanged.
            if (j >= itemCount || items[j].position != position) {
                r.mixItem = 0xFFFFFFFFu;
                r.classNumber = -1;
                r.classCode = 0;
                continue;
            }
            QRSMIX_ITEM& item = items[j];
            // A beat labelled supraventricular goes to the odd class beside its group's, with
            // the code S+N (S+B when it carries the B bit too). The flag bits are those of the
            // label's low byte: the first word's low byte holds bits of the RR, which would
            // split every class by its beats' intervals.
            const std::uint8_t byte0 = static_cast<std::uint8_t>(r.label & 0xFF);
            const bool bit2 = (byte0 & 0x04) != 0;
            // Used only when bit2 is set: a low byte of 0x14 gives 20, and 0x04 or 0x06 gives 6.
            const std::uint16_t flaggedCode = (byte0 & 0x14) == 0x14 ? 20 : 6;
            const std::uint16_t c = r.classIndex & 1023;
            // Without a class the item keeps the class and code it came with, and the beat copies
            // those below.
            if (r.classIndex != kNoClass && c < kClassEntries) {
                const std::uint16_t label = classes[c].newLabel;
                const bool artefact = (label & (kLabelA | kLabelKeep)) != 0;
                const std::uint16_t group = classes[c].jointGroup;
                // A missing group has size 0, which is always under the limit of at least 10, so
                // the branch for large groups can index groupMix without a test of its own.
                const std::uint64_t size = group < 1024 ? groupSize[group] : 0;
                if (size < limit) {
                    // In a small group the artefact label goes before the beat's flag, and the
                    // flag before the class label.
                    if (artefact) {
                        item.classIndex = kMixClassA;
                        item.classCode = kLabelA;
                    } else if (bit2) {
                        item.classIndex = kMixClassFlagged;
                        item.classCode = flaggedCode;
                    } else if (IsSingleLabel(label)) {
                        item.classIndex = SmallGroupClass(label);
                        item.classCode = label;
                    } else {
                        item.classIndex = kMixClassOther;
                        item.classCode = kLabelUndecided;
                    }
                } else {
                    std::uint32_t& mix = groupMix[group];
                    // A large group gets its even number when its first linked beat is met: 0, 2,
                    // 4 and so on. From the 124th group on they share 246.
                    if (mix == 0xFFFFFFFFu) {
                        mix = nextEven;
                        if (nextEven < kMixClassLastEven) nextEven += 2;
                    }
                    item.classIndex = mix;
                    // The number belongs to the joint group but the code to the class, so classes
                    // of one group may give their items different codes.
                    if (artefact) item.classCode = kLabelA;
                    else if (IsSingleLabel(label) && !bit2) item.classCode = label;
                    else item.classCode = kLabelUndecided;
                    if (bit2) {
                        // Overrides the choice above, artefacts included. A group with 4 sends its
                        // flagged beats to 5; the highest result is 247, still below the reserved
                        // classes.
                        item.classIndex = mix + 1;
                        item.classCode = flaggedCode;
                    }
                }
            }
            // Index of the item in the array, so the items have to be kept in this order for the
            // link to hold.
            r.mixItem = j;
            r.classNumber = static_cast<std::int16_t>(static_cast<std::uint16_t>(item.classIndex));
            r.classCode = item.classCode;
            // The item is used up, so it links to one beat at most, even if the next beat has the
            // same position.
            ++j;
        }
    });
}
