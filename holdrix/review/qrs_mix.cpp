// The QRS-mix state of screen mode 37 and its class edits.
//   MixState, OpenQrsMix, CloseQrsMix, IsQrsMixOpen, ReloadQrsMix, LoadMixClassesFromAnalysis,
//   BuildMixClasses, MixClassShapes, BuildMixClassShapes, InsertMixKindList, GetDominantMixClass,
//   SelectMixClassKind, RelabelMixClasses, MergeMixClasses, SplitMixClass, RebuildBeatMarks, MarkArtefactBeats,
//   BuildMixPalette, MixKindIndex, MixCodeFromLabel, FreeMixClass, ClearMixPointerState,
//   AddItemToMixRecord, FinishMixRecord, CurrentMixKind
#include "holdrix/review/qrs_mix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/result_edit.h"
#include "holdrix/review/wait_cursor.h"
#include "holdrix/review/review_services.h"
#include "holdrix/review/view_services.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/file.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/memory.h"
#include "platform/ui/window.h"

int QrsMixOpen = 0;

namespace {

// Beat record fields read and written here.
constexpr std::size_t kWord0 = 0, kLabel = 4, kMixItem = 132, kClassNumber = 136, kClassCode = 138;
constexpr std::uint16_t kEdited = 0x1000;
constexpr std::uint16_t kKeptLabelBits = 0xCF80;

QRSMIX_STATE State;

std::uint8_t* Record(std::uint8_t* block, int i) { return block + kBeatBlockHeadSize + i * kBeatRecordSize; }
std::int32_t ItemIndex(const std::uint8_t* r) { return static_cast<std::int32_t>(GetU32(r + kMixItem)); }
std::int32_t ItemClass(const QRSMIX_ITEM& item) { return static_cast<std::int32_t>(item.classIndex); }
bool IsClass(std::int32_t c) { return c >= 0 && c < kMixClasses; }

// Writes a 16-bit field; whether it changed.
bool Put16(std::uint8_t* p, std::uint16_t v) {
    if (GetU16(p) == v) return false;
    PutU16(p, v);
    return true;
}
std::uint16_t LabelRewrite(std::uint16_t label, std::uint16_t code) {
    return static_cast<std::uint16_t>((label & kKeptLabelBits) | code);
}

void Warn(const char* text, const char* caption) { ShowMessageBox(MainWindow, text, caption, 0); }

RECORD_DOC_TYPE* Doc() { return RecordDoc && RecordDoc->form == kDocFormX ? RecordDoc : nullptr; }

// Keeps the refused QRS-mix file as "<name>.bad" for whoever looks into it: a second name of
// the file (the working files may hold it, and the analysis replaces it by a rename), or for
// a folder the folder itself moved there. An empty text, or why it could not be kept.
std::string SetRefusedQrsMixFileAside(const std::string& name, const std::string& aside) {
    const std::string native = plat::NativePath(name), nativeAside = plat::NativePath(aside);
    std::error_code error;
    const bool folder = std::filesystem::is_directory(native, error);
    if (!folder) plat::KFileDelete(nativeAside);
    if (folder ? plat::KFileReplace(native, nativeAside) : plat::KFileLink(native, nativeAside)) return {};
    return "it could not be set aside (error " + std::to_string(plat::LastError()) + ")";
}

// The screen is not entered; a full analysis, which makes the QRS-mix file anew, is asked for
// as an edit asks for its re-analysis (its mark makes the next open run it). That analysis
// carries the beat list as it stands over: the operator's relabels and inserted beats stay.
void AskForNewQrsMixFile(const std::string& said, const char* caption) {
    const std::string text = said +
                             " The recording is analysed again at its next open, which makes the QRS-mix file "
                             "anew; the beat list as it stands, with the beats relabelled or inserted here, is "
                             "carried over.";
    WriteJournal(("  ->-> !!! " + text).c_str());
    Warn(text.c_str(), caption);
    MixFileNeeded = 1;
    NotePendingReanalysis();
}

// A QRS-mix file that is not the analysis's own is not shown: it is kept aside and made anew.
void RefuseQrsMixFile(const std::string& why) {
    const std::string name = RecordFileName(Doc(), 'Q');
    const std::string aside = name + ".bad";
    const std::string notKept = SetRefusedQrsMixFileAside(name, aside);
    const std::string kept = notKept.empty() ? "It is kept as \"" + aside + "\" and not shown" : "It is not shown, and " + notKept;
    AskForNewQrsMixFile("The QRS-mix file \"" + name + "\" is not this analysis's: " + why + ". " + kept + ".", "Error!");
}

// No QRS-mix file on the disk, and none in the working files (they hold it empty then): it is
// made anew as a refused one is, and said as missing.
bool QrsMixFileMissing(const std::string& name, long size) {
    if (size > 0 || plat::KFileExists(plat::NativePath(name))) return false;
    AskForNewQrsMixFile("The QRS-mix file \"" + name + "\" is missing.", "Warning!");
    return true;
}

// Whether the QRS-mix file holds exactly the items' encoding (read through the working files
// when they hold it), compared a piece at a time.
bool QrsMixFileHolds(const std::string& name, const std::vector<QRSMIX_ITEM>& items) {
    if (name.empty()) return false;
    FileHandle file = xFileOpen(name.c_str(), "rb");
    if (!file) return false;
    bool same = xFileSeek(file, 0, 2) == 0 && xFileTell(file) == static_cast<long>(items.size() * kQrsMixItemSize) &&
                xFileSeek(file, 0, 0) == 0;
    constexpr std::size_t kChunk = 512;
    std::vector<std::uint8_t> held(kChunk * kQrsMixItemSize), encoded(kChunk * kQrsMixItemSize);
    for (std::size_t done = 0; same && done < items.size();) {
        const std::size_t n = std::min(kChunk, items.size() - done);
        for (std::size_t i = 0; i < n; ++i) EncodeQrsMixItem(items[done + i], encoded.data() + i * kQrsMixItemSize);
        same = xFileRead(held.data(), kQrsMixItemSize, n, file) == n &&
               std::memcmp(held.data(), encoded.data(), n * kQrsMixItemSize) == 0;
        done += n;
    }
    xFileClose(file);
    return same;
}


}  // namespace

QRSMIX_STATE& MixState() { return State; }
int IsQrsMixOpen() { return QrsMixOpen; }
int CurrentMixKind() { return State.kind; }

int MixKindIndex(int code) {
    switch (code) {
    case 2: return 0;
    case 6:
    case 20: return 1;
    case 8: return 2;
    case 16: return 3;
    case 32: return 4;
    case 64: return 5;
    case 4096: return 6;
    case 8192: return 7;
    default: return -1;
    }
}

std::uint16_t MixCodeFromLabel(std::uint16_t label) {
    if (label & 0x1001) return 4096;
    if (label & 4) return (label & 16) ? 20 : 6;
    const int type = label & 0x7B;
    if (type == 2 || type == 8 || type == 16 || type == 32 || type == 64) return static_cast<std::uint16_t>(type);
    return 8192;
}

int FreeMixClass() {
    if (!State.mix) return -1;
    for (int c = 0; c < kFirstMarkClass; ++c)
        if (State.mix->classes[c].beats == 0) return c;
    return -1;
}

void ClearMixPointerState() {
    MIX_PAGE_STATE& p = State.page;
    p.pressed1 = p.pressed2 = 0;
    p.lastMessage = 0;
    p.classClickPending = p.beatClickPending = 0;
    p.highlightedCell = -1;
    p.highlighted = 0;
    p.highlightedBeat = -1;
    p.beatHighlighted = 0;
    p.rangeMode = 0;
}

void AddItemToMixRecord(MixClassRecord* r, const QRSMIX_ITEM& item) {
    for (int f = 0; f < kMixWave; ++f) {
        ++r->hist1[item.wave[0][f]][f];
        ++r->hist2[item.wave[1][f]][f];
        r->mean1[f] += item.wave[0][f];
        r->mean2[f] += item.wave[1][f];
    }
    ++r->beats;
}

void FinishMixRecord(MixClassRecord* r) {
    if (r->beats == 0) return;
    for (int f = 0; f < kMixWave; ++f) {
        r->mean1[f] /= r->beats;
        r->mean2[f] /= r->beats;
    }
}

void BuildMixPalette() {
    for (int i = 0; i < 256; ++i) {
        double red = i <= 60 ? 255 - 4.25 * i : i <= 100 ? 0 : (i - 100) * 1.6451612903225807;
        double green = i <= 60 ? 0 : i <= 130 ? (i - 60) * 3.642857142857143 : i <= 200 ? 255 - (i - 130) * 3.642857142857143 : 0;
        double blue = i < 60 ? 120 + 2.25 * i : i <= 150 ? 255 - (i - 60) * 2.8333333333333335 : 0;
        auto part = [](double v) { return static_cast<int>(v < 0 ? 0 : v > 255 ? 255 : v); };
        State.palette[i] = plat::RGB(part(red), part(green), part(blue));
    }
}

void InsertMixKindList(MixKindList* list, int cls, int beats) {
    MixKindList& l = *list;
    for (int i = 0; i < kMixClasses; ++i) {
        if (l[i].cls == -1) {
            l[i] = {cls, beats};
            return;
        }
        if (l[i].beats < beats) {
            for (int k = kMixClasses - 1; k > i; --k) l[k] = l[k - 1];
            l[i] = {cls, beats};
            return;
        }
    }
}

int LoadMixClassesFromAnalysis() {
    State.fileAgrees = 0;
    if (!Doc()) return 0;
    const std::int32_t count = static_cast<std::int32_t>(State.items.size());
    // Whether the result file already holds what the next rebuild would write into it: no
    // item named by two beats, no named item with a class outside -1..255, and no code that
    // the QRS-mix classification takes from an operator's label. Each class's first beat
    // gives its fixed mark as the rebuild's pass would.
    std::vector<std::uint8_t> named(static_cast<std::size_t>(count), 0);
    bool agrees = true;
    for (std::int8_t& first : State.firstFixed) first = -1;
    // Each item a beat names must be in the file and hold the position of the first beat that
    // names it: a file of another recording, of random bytes or cut short fails here and is
    // not shown.
    std::uint64_t unmatched = 0;
    std::uint32_t firstUnmatched = 0;
    std::uint64_t beat = 0;
    const int result = EditBeatBlocks(Doc(), [&](std::uint8_t* block) {
        const int n = GetU16(block + 4);
        std::uint32_t position = GetU32(block);
        for (int k = 0; k < n; ++k, ++beat) {
            const std::uint8_t* r = Record(block, k);
            position += (GetU16(r + kWord0) >> 1) & 1023;
            const std::int32_t index = ItemIndex(r);
            const std::int16_t cls = static_cast<std::int16_t>(GetU16(r + kClassNumber));
            if (index < 0) continue;
            // An item named again (damage the rebuild mends) was matched at its first beat.
            if (index >= count ||
                (!named[static_cast<std::size_t>(index)] && State.items[static_cast<std::size_t>(index)].position != position)) {
                if (unmatched++ == 0) firstUnmatched = static_cast<std::uint32_t>(beat);
                continue;
            }
            const bool edited = GetU16(r + kWord0) & kEdited;
            if (named[static_cast<std::size_t>(index)] || (QrsMixInUse && edited)) agrees = false;
            named[static_cast<std::size_t>(index)] = 1;
            // A beat naming a class outside -1..255 is skipped.
            if (cls < -1 || cls >= kMixClasses) {
                agrees = false;
                continue;
            }
            QRSMIX_ITEM& item = State.items[static_cast<std::size_t>(index)];
            item.classIndex = static_cast<std::uint32_t>(static_cast<std::int32_t>(cls));
            item.classCode = GetU16(r + kClassCode);
            item.mark = 0;
            if (IsClass(cls) && State.firstFixed[cls] == -1) State.firstFixed[cls] = edited ? 1 : 0;
        }
        return false;
    });
    if (result < 0) {
        Warn("Anal file open!", "Error!");
        return 0;
    }
    if (unmatched) {
        RefuseQrsMixFile("of its " + std::to_string(count) + " items, " + std::to_string(unmatched) +
                         " beats of the analysis find none at their position (the first: beat " +
                         std::to_string(firstUnmatched) + ")");
        return 0;
    }
    State.fileAgrees = agrees ? 1 : 0;
    return 1;
}

void BuildMixClassShapes(const int* classes, int count) {
    if (!State.mix) return;
    bool wanted[kMixClasses] = {};
    bool any = false;
    for (int i = 0; i < count; ++i) {
        const int c = classes[i];
        if (!IsClass(c) || State.shapesBuilt[c]) continue;
        MixClassRecord& r = State.mix->classes[c];
        std::memset(r.hist1, 0, sizeof r.hist1);
        std::memset(r.hist2, 0, sizeof r.hist2);
        std::memset(r.mean1, 0, sizeof r.mean1);
        std::memset(r.mean2, 0, sizeof r.mean2);
        wanted[c] = any = true;
    }
    if (!any) return;
    for (const QRSMIX_ITEM& item : State.items) {
        const std::int32_t c = ItemClass(item);
        if (!IsClass(c) || !wanted[c]) continue;
        MixClassRecord& r = State.mix->classes[c];
        for (int f = 0; f < kMixWave; ++f) {
            ++r.hist1[item.wave[0][f]][f];
            ++r.hist2[item.wave[1][f]][f];
            r.mean1[f] += item.wave[0][f];
            r.mean2[f] += item.wave[1][f];
        }
    }
    for (int c = 0; c < kMixClasses; ++c) {
        if (!wanted[c]) continue;
        FinishMixRecord(&State.mix->classes[c]);
        State.shapesBuilt[c] = 1;
    }
}

const MixClassRecord* MixClassShapes(int cls) {
    if (!State.mix || !IsClass(cls)) return nullptr;
    BuildMixClassShapes(&cls, 1);
    return &State.mix->classes[cls];
}

void BuildMixClasses() {
    if (!State.mix) return;
    QRSMIX_STRUC& m = *State.mix;
    // The counts are rebuilt whole; the histograms and means of a class only when it is shown
    // (a 24-hour list has some 100,000 items, most of them in classes no page shows).
    m.count = 0;
    for (MixClassRecord& r : m.classes) {
        r.code = 0;
        r.beats = 0;
        r.selected = 0;
        r.fixed = 0;
    }
    std::memset(State.shapesBuilt, 0, sizeof State.shapesBuilt);
    for (const QRSMIX_ITEM& item : State.items) {
        const std::int32_t c = ItemClass(item);
        if (!IsClass(c)) continue;
        MixClassRecord& r = m.classes[c];
        if (++r.beats == 1) {
            r.fixed = -1;
            r.selected = 0;
            r.code = item.classCode;
            ++m.count;
        }
    }
    for (MixKindList& l : State.lists) l.fill(MIX_PAIR{});
    std::uint32_t seen = 0;
    for (int c = 0; c < kMixClasses && seen < m.count; ++c) {
        const MixClassRecord& r = m.classes[c];
        if (r.beats == 0) continue;
        ++seen;
        const int list = MixKindIndex(r.code);
        if (list >= 0) InsertMixKindList(&State.lists[list], c, static_cast<int>(r.beats));
    }
    if (State.fileAgrees) {
        // Just loaded from the result file, which holds these classes and codes already:
        // its pass would write nothing, and the load saw each class's first beat.
        State.fileAgrees = 0;
        for (int c = 0; c < kMixClasses; ++c)
            if (m.classes[c].beats) m.classes[c].fixed = State.firstFixed[c];
        return;
    }
    // The result file takes each beat's class and code (a beat the operator labelled keeps
    // the code of its label when the QRS-mix classification is on).
    const std::int32_t count = static_cast<std::int32_t>(State.items.size());
    const int written = EditBeatBlocks(Doc(), [&](std::uint8_t* block) {
        bool changed = false;
        const int n = GetU16(block + 4);
        for (int k = 0; k < n; ++k) {
            std::uint8_t* r = Record(block, k);
            const std::int32_t index = ItemIndex(r);
            if (index < 0 || index >= count) continue;
            const QRSMIX_ITEM& item = State.items[static_cast<std::size_t>(index)];
            const std::int32_t c = ItemClass(item);
            const bool edited = GetU16(r + kWord0) & kEdited;
            if (IsClass(c) && m.classes[c].fixed == -1) m.classes[c].fixed = edited ? 1 : 0;
            changed |= Put16(r + kClassNumber, static_cast<std::uint16_t>(IsClass(c) ? c : -1));
            std::uint16_t code = item.classCode;
            if (QrsMixInUse) {
                if (edited) code = MixCodeFromLabel(GetU16(r + kLabel));
                // Only a code that an edit changed gives the beat its label: the analysis's
                // labels and codes need not agree, and showing the list changes no label.
                if (code != GetU16(r + kClassCode)) changed |= Put16(r + kLabel, LabelRewrite(GetU16(r + kLabel), code));
            }
            changed |= Put16(r + kClassCode, code);
        }
        return changed;
    });
    if (written == -1) Warn("Anal file open!", "Error!");
}

int OpenQrsMix() {
    // A list whose write-back failed stays open: its screen opens on it again.
    if (QrsMixOpen) return 1;
    State.page = MIX_PAGE_STATE{};
    State.items.clear();
    BuildMixPalette();
    RECORD_DOC_TYPE* doc = Doc();
    if (!doc) return 0;
    WAIT_CURSOR_SCOPE wait;
    const std::string name = RecordFileName(doc, 'Q');
    std::error_code error;
    if (std::filesystem::is_directory(plat::NativePath(name), error)) {
        RefuseQrsMixFile("it is a folder");
        return 0;
    }
    FileHandle file = xFileOpen(name.c_str(), "rb");
    if (!file) {
        if (!QrsMixFileMissing(name, 0)) Warn("QRSMIX-file need!", "Warning!");
        return 0;
    }
    long size = -1;
    if (xFileSeek(file, 0, 2) == 0) size = xFileTell(file);
    if (size == 0 && QrsMixFileMissing(name, size)) {
        xFileClose(file);
        return 0;
    }
    if (size < 0) {
        xFileClose(file);
        RefuseQrsMixFile("it cannot be read");
        return 0;
    }
    const std::size_t count = static_cast<std::size_t>(size) / kQrsMixItemSize;
    try {
        State.items.reserve(count);
    } catch (const std::bad_alloc&) {
        xFileClose(file);
        Warn("QRSMIX malloc error!", "ERROR");
        return 0;
    }
    // A day's list fills tens of megabytes at once: in large pages, a few faults where small
    // pages take one every 4 KB.
    plat::UseLargePages(State.items.data(), count * sizeof(QRSMIX_ITEM));
    // Decoded a few hundred items at a time: no second copy of the whole list.
    constexpr std::size_t kChunk = 512;
    std::vector<std::uint8_t> chunk(kChunk * kQrsMixItemSize);
    std::uint8_t* bytes = chunk.data();
    bool read = count == 0 || xFileSeek(file, 0, 0) == 0;
    for (std::size_t done = 0; read && done < count;) {
        const std::size_t n = std::min(kChunk, count - done);
        read = xFileRead(bytes, kQrsMixItemSize, n, file) == n;
        for (std::size_t i = 0; read && i < n; ++i) State.items.push_back(DecodeQrsMixItem(bytes + i * kQrsMixItemSize));
        done += n;
    }
    xFileClose(file);
    if (!read) {
        State.items.clear();
        Warn("QRSMIX-file need!", "Warning!");
        return 0;
    }
    State.mix.reset(new (std::nothrow) QRSMIX_STRUC);
    State.previewK.reset(new (std::nothrow) MixClassRecord);
    State.previewS.reset(new (std::nothrow) MixClassRecord);
    if (!State.mix || !State.previewK || !State.previewS) {
        State.mix.reset();
        State.items.clear();
        Warn("QRSMIX_STRUC malloc error!", "ERROR");
        return 0;
    }
    std::memset(static_cast<void*>(State.previewK.get()), 0, sizeof(MixClassRecord));
    std::memset(static_cast<void*>(State.previewS.get()), 0, sizeof(MixClassRecord));
    if (!LoadMixClassesFromAnalysis()) {
        State.mix.reset();
        State.items.clear();
        return 0;
    }
    BuildMixClasses();
    State.kind = 0;
    QrsMixOpen = 1;
    return 1;
}

void CloseQrsMix() {
    if (!QrsMixOpen) return;
    if (!State.items.empty()) {
        WAIT_CURSOR_SCOPE wait;
        // Only a list that differs from the file is written: leaving the screen without a
        // change rewrites nothing.
        bool written = QrsMixFileHolds(RecordFileName(Doc(), 'Q'), State.items);
        RESULT_EDIT edit;
        if (!written && BeginResultEdit(&edit, Doc(), 'Q', true)) {
            std::vector<std::uint8_t> bytes(State.items.size() * kQrsMixItemSize);
            for (std::size_t i = 0; i < State.items.size(); ++i)
                EncodeQrsMixItem(State.items[i], bytes.data() + i * kQrsMixItemSize);
            written = xFileSeek(edit.file, 0, 0) == 0 &&
                      f_FileWrite(bytes.data(), kQrsMixItemSize, State.items.size(), edit.file) == State.items.size();
            if (!EndResultEdit(&edit, written)) written = false;
        }
        if (!written) {
            // The list stays in memory; the next leave of its screen and the exit write it again.
            Warn("QRSMIX-f_open!", "Error!");
            return;
        }
        State.items.clear();
        State.items.shrink_to_fit();
    }
    State.mix.reset();
    State.previewK.reset();
    State.previewS.reset();
    QrsMixOpen = 0;
}

void ReloadQrsMix() {
    if (!QrsMixOpen) return;
    WAIT_CURSOR_SCOPE wait;
    if (LoadMixClassesFromAnalysis()) BuildMixClasses();
}

int GetDominantMixClass() {
    // Normal, blocked, S, fusion, V, paced, undefined, artefact: a later kind wins only with
    // strictly more beats in its largest class.
    static const int kOrder[] = {0, 3, 1, 4, 2, 5, 7, 6};
    static const int kCodes[] = {2, 4, 8, 16, 32, 64, 4096, 8192};
    int best = -1, bestBeats = 0;
    for (int list : kOrder) {
        const MIX_PAIR& first = State.lists[list][0];
        if (first.cls == -1) continue;
        if (best == -1 || first.beats > bestBeats) {
            best = list;
            bestBeats = first.beats;
        }
    }
    return best < 0 ? -1 : kCodes[best];
}

void SelectMixClassKind(int kind) {
    if (State.mix)
        for (MixClassRecord& r : State.mix->classes) r.selected = 0;
    if (kind != State.kind) State.page.classPage = State.page.beatPage = 0;
    State.kind = kind;
    ClearMixPointerState();
    const int list = kind == 4 ? 1 : MixKindIndex(kind);
    if (list >= 0) State.currentList = list;
}

void RelabelMixClasses(int code) {
    if (!State.mix) return;
    State.fileAgrees = 0;
    WAIT_CURSOR_SCOPE wait;
    const MixKindList& list = State.lists[State.currentList];
    // The free class is found before anything changes: without one nothing is relabelled.
    int freeClass = -1;
    for (const MIX_PAIR& p : list) {
        if (p.cls == -1) break;
        if (IsClass(p.cls) && State.mix->classes[p.cls].selected && p.cls >= kFirstMarkClass) {
            freeClass = FreeMixClass();
            if (freeClass < 0) {
                Warn("There is no free QRS-class, mergence need!", "Warning!");
                return;
            }
            break;
        }
    }
    for (const MIX_PAIR& p : list) {
        if (p.cls == -1) break;
        if (!IsClass(p.cls) || !State.mix->classes[p.cls].selected) continue;
        for (QRSMIX_ITEM& item : State.items) {
            if (ItemClass(item) != p.cls) continue;
            item.classCode = static_cast<std::uint16_t>(code);
            if (p.cls >= kFirstMarkClass) item.classIndex = static_cast<std::uint32_t>(freeClass);
        }
    }
    ClearMixPointerState();
    BuildMixClasses();
}

int MergeMixClasses() {
    if (!State.mix) return 1;
    State.fileAgrees = 0;
    WAIT_CURSOR_SCOPE wait;
    MixClassRecord* classes = State.mix->classes;
    int target = -1;
    for (int c = 0; c < kMixClasses; ++c)
        if (classes[c].selected && classes[c].beats) {
            target = c;
            classes[c].selected = 0;
            break;
        }
    for (int c = 0; c < kMixClasses; ++c) {
        if (!classes[c].selected || !classes[c].beats) continue;
        classes[c].selected = 0;
        for (QRSMIX_ITEM& item : State.items)
            if (ItemClass(item) == c) item.classIndex = static_cast<std::uint32_t>(target);
        classes[c].beats = 0;
    }
    BuildMixClasses();
    return 1;
}

int SplitMixClass() {
    if (!State.mix) return 0;
    State.fileAgrees = 0;
    WAIT_CURSOR_SCOPE wait;
    const int fresh = FreeMixClass();
    if (fresh < 0) {
        Warn("There is no free QRS-class, mergence need!", "Warning!");
        return 0;
    }
    MIX_PAGE_STATE& p = State.page;
    const int current = p.currentClass;
    if (IsClass(current) && p.rangeMode && p.preview) {
        const bool same = p.startColumn == p.endColumn && p.startValue == p.endValue;
        const int hi = same ? 255 : std::max(p.startValue, p.endValue);
        const int lo = std::min(p.startValue, p.endValue);
        const int ch = p.startValue >= p.endValue ? p.startColumn : p.endColumn;
        const int cl = p.startValue >= p.endValue ? p.endColumn : p.startColumn;
        const int wave = p.rangeChannel == 1 ? 0 : 1;
        for (QRSMIX_ITEM& item : State.items)
            if (ItemClass(item) == current && (item.wave[wave][cl] <= lo || item.wave[wave][ch] >= hi))
                item.classIndex = static_cast<std::uint32_t>(fresh);
    } else if (IsClass(current) && p.marksMode) {
        for (QRSMIX_ITEM& item : State.items)
            if (ItemClass(item) == current && item.mark) item.classIndex = static_cast<std::uint32_t>(fresh);
    }
    BuildMixClasses();
    return 1;
}

void RebuildBeatMarks() {
    ++PaneCalls["RebuildBeatMarks"];
    if (!Doc()) return;
    const int result = EditBeatBlocks(Doc(), [](std::uint8_t* block) {
        bool changed = false;
        const int n = GetU16(block + 4);
        for (int k = 0; k < n; ++k) {
            std::uint8_t* r = Record(block, k);
            if (ItemIndex(r) < 0) continue;
            const std::uint16_t label = GetU16(r + kLabel);
            std::int16_t c = static_cast<std::int16_t>(GetU16(r + kClassNumber));
            std::uint16_t code = GetU16(r + kClassCode);
            if (GetU16(r + kWord0) & kEdited) {
                code = MixCodeFromLabel(label);
                switch (code) {
                case 4096: c = 247; break;
                case 6:
                case 20: c = 243; break;
                case 2: c = 241; break;
                case 8: c = 245; break;
                case 16: c = 242; break;
                case 32: c = 244; break;
                case 64: c = 246; break;
                default: c = 254; break;
                }
            } else if (label & 0x1001) {
                code = 4096;
                if (c != 255) c = 240;
            }
            changed |= Put16(r + kClassNumber, static_cast<std::uint16_t>(c));
            changed |= Put16(r + kClassCode, code);
            changed |= Put16(r + kLabel, LabelRewrite(label, code));
        }
        return changed;
    });
    if (result == -1) Warn("Anal file open!", "Error!");
}

void MarkArtefactBeats() {
    if (!Doc() || !Settings) return;
    std::uint8_t parms[92] = {};
    FileHandle file = FileOpen(Settings->ProgPath(kPathParms), "rb");
    if (!file) return;
    const bool read = FileRead(parms, sizeof parms, 1, file) == 1;
    FileClose(file);
    if (!read) return;
    const int t1 = parms[89], t2 = parms[90], s = t1 + t2;
    const int run = s >= 100 ? 4 : s >= 80 ? 3 : s >= 60 ? 2 : 1;
    const int gap = s >= 100 ? 0 : s >= 40 ? 1 : s >= 20 ? 2 : 4;
    auto makeArtefact = [](std::uint8_t* r) {
        bool changed = Put16(r + kLabel, 4096);
        changed |= Put16(r + kClassNumber, 240);
        changed |= Put16(r + kClassCode, 4096);
        return changed;
    };
    const int result = EditBeatBlocks(Doc(), [&](std::uint8_t* block) {
        bool changed = false;
        const int n = GetU16(block + 4);
        for (int k = 0; k < n; ++k) {
            std::uint8_t* r = Record(block, k);
            if (ItemIndex(r) < 0 || (GetU16(r + kWord0) & kEdited)) continue;
            if (t1 < r[79] + r[80] && t2 < r[81] + r[82]) changed |= makeArtefact(r);
        }
        // Short stretches of other beats between artefact runs become artefacts too,
        // within the block.
        int artFirst = -1, artLast = -1, otherFirst = -1, otherLast = -1;
        for (int k = 0; k < n; ++k) {
            std::uint8_t* r = Record(block, k);
            if (GetU16(r + kLabel) & 0x1000) {
                if (otherFirst >= 0 && artFirst >= 0 && artLast - artFirst >= run && otherLast - otherFirst < gap) {
                    for (int j = otherFirst; j <= otherLast; ++j) {
                        std::uint8_t* o = Record(block, j);
                        if (!(GetU16(o + kWord0) & kEdited)) changed |= makeArtefact(o);
                    }
                }
                if (otherFirst >= 0 || artFirst < 0) artFirst = k;
                artLast = k;
                otherFirst = otherLast = -1;
            } else {
                if (otherFirst < 0) otherFirst = k;
                otherLast = k;
            }
        }
        return changed;
    });
    if (result == -1) Warn("Anal file open!", "Error!");
}
