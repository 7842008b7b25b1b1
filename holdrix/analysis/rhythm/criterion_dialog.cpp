// The criterion dialog (templates 359 and 745): the analysis criteria of "PARAMS\parms.dat",
// replaced whole through a temporary file. Any change marks the open record for re-analysis
// and shows the trends; a file that cannot be written is said and changes nothing.
//   CriterionDlgProc, SaveCriteria
#include <cstdio>
#include <iterator>

#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/analysis/rhythm/view_stages.h"
#include "holdrix/base/dialog_common.h"
#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/system_message_box.h"
#include "platform/ui/window.h"

namespace {

// One drop-down list: its item, the field's offset (u16) and the values of its entries in
// list order with their texts.
struct CRITERION_LIST {
    // The entry chosen in the list is used as an index into values, so values and texts must have
    // the same length and order.
    int item;
    std::size_t offset;
    std::initializer_list<int> values;
    std::initializer_list<const char*> texts;
};

// The table drives both filling and saving. The depression texts carry a minus sign but their
// values are positive, as the record stores them: " -150 µV" is saved as 150. The index lookup
// holds only while the control keeps its entries in the order they were added.
const CRITERION_LIST kLists[] = {
    {IDC_CRIT_SVES, kParmsSvesPrematurity, {7, 8, 9}, {" 0.7 * NRR", " 0.8 * NRR", " 0.9 * NRR"}},
    {IDC_CRIT_SVT, kParmsSvtRate, {100, 120, 140, 160, 180}, {" 100 BPM", " 120 BPM", " 140 BPM", " 160 BPM", " 180 BPM"}},
    {IDC_CRIT_VES, kParmsVesPrematurity, {7, 8, 9}, {" 0.7 * NRR", " 0.8 * NRR", " 0.9 * NRR"}},
    {IDC_CRIT_VT, kParmsVtRate, {70, 80, 90, 100}, {" 70 BPM", " 80 BPM", " 90 BPM", " 100 BPM"}},
    {IDC_CRIT_RONT, kParmsROnT, {4, 5, 6}, {" 0.4 * NRR", " 0.5 * NRR", " 0.6 * NRR"}},
    {IDC_CRIT_ASY, kParmsPauseSeconds, {2, 3, 4, 5}, {" 2 sec", " 3 sec", " 4 sec", " 5 sec"}},
    {IDC_CRIT_LONG, kParmsLongRr, {13, 14, 15, 16}, {" 1.3 * NRR", " 1.4 * NRR", " 1.5 * NRR", " 1.6 * NRR"}},
    {IDC_CRIT_BRADY, kParmsBradyRate, {35, 40, 45, 50, 55, 60},
     {" 35 BPM", " 40 BPM", " 45 BPM", " 50 BPM", " 55 BPM", " 60 BPM"}},
    {IDC_CRIT_ELEVATION, kParmsStElevation, {50, 100, 150, 200, 250, 300, 350, 400},
     {" 50 \xC2\xB5V", " 100 \xC2\xB5V", " 150 \xC2\xB5V", " 200 \xC2\xB5V", " 250 \xC2\xB5V", " 300 \xC2\xB5V",
      " 350 \xC2\xB5V", " 400 \xC2\xB5V"}},
    {IDC_CRIT_DEPRESSION, kParmsStDepression, {50, 100, 150, 200, 250, 300, 350, 400},
     {" -50 \xC2\xB5V", " -100 \xC2\xB5V", " -150 \xC2\xB5V", " -200 \xC2\xB5V", " -250 \xC2\xB5V", " -300 \xC2\xB5V",
      " -350 \xC2\xB5V", " -400 \xC2\xB5V"}},
    {IDC_CRIT_QRS_CLASS, kParmsQrsClassCoarseness, {1, 2, 3, 4, 5}, {"very fine", "fine", "medium", "rough", "very rough"}},
};

// The artefact percentages of channels 1 and 2 as they will be saved.
std::uint8_t artefacts[2] = {};

// These helpers work byte by byte, low byte first, so they do not depend on alignment; the u32
// fields lie at offsets such as 58 and 82, which are not multiples of four.
std::uint16_t U16At(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
void PutU16At(std::uint8_t* p, int v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
std::uint32_t U32At(const std::uint8_t* p) { return U16At(p) | static_cast<std::uint32_t>(U16At(p + 2)) << 16; }
void PutU32At(std::uint8_t* p, std::uint32_t v) {
    PutU16At(p, static_cast<int>(v & 0xFFFF));
    PutU16At(p + 2, static_cast<int>(v >> 16));
}

// The open recording's artefact percentage of channel 1 or 2 (its parameter copy).
int RecordingArtefact(int channel) { return RecordDoc ? RecordDoc->parameterTail[3 + channel] : 0; }

// Returns false without settings or when the file cannot be opened. Both callers pass a zeroed
// buffer, so bytes that a short file does not supply read as 0.
bool ReadParms(std::uint8_t parms[kAnalParmsSize]) {
    if (!Settings) return false;
    FileHandle f = FileOpen(Settings->ProgPath(kPathParms), "rb");
    if (!f) return false;
    FileRead(parms, kAnalParmsSize, 1, f);  // a short file leaves the rest as it was
    FileClose(f);
    return true;
}

// Fills the lists before reading the file, so that they have their entries even when the file
// cannot be read; in that case nothing is selected or ticked.
void Start(plat::HWND dialog) {
    using namespace plat;
    for (const CRITERION_LIST& list : kLists)
        for (const char* text : list.texts)
            SendDlgItemMessage(dialog, list.item, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    artefacts[0] = artefacts[1] = 0;
    // Posted, not sent: it is handled after this function has returned, so ShowArtefacts finds the
    // percentages read from the file below, or the zeros set above if the read fails.
    PostMessage(dialog, WM_COMMAND, IDC_CRIT_SHOW_ARTEFACTS, 0);
    std::uint8_t parms[kAnalParmsSize] = {};
    if (!ReadParms(parms)) return;
    for (const CRITERION_LIST& list : kLists) {
        const int value = U16At(parms + list.offset);
        // Finds the entry by value: a longRr of 16 is the fourth entry, index 3. A stored value
        // that is not in the list, such as an svtRate of 130, selects nothing, and SaveCriteria
        // then keeps it.
        int index = 0;
        for (int v : list.values) {
            if (v == value) {
                SendDlgItemMessage(dialog, list.item, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
                break;
            }
            ++index;
        }
    }
    // Without 291 the two switches count as off, so their boxes stay clear whatever the words
    // hold. The pacemaker word does not depend on it.
    const bool valid = U32At(parms + kParmsFlagsValid) == kParmsValidMagic;
    CheckDlgButton(dialog, IDC_CRIT_PACEMAKER, U32At(parms + kParmsPacemakerAnalysis) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_CRIT_QRS_MIX,
                   valid && U32At(parms + kParmsQrsMixClassification) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_CRIT_PT_FILTER,
                   valid && U32At(parms + kParmsIntensivePtFilter) ? BST_CHECKED : BST_UNCHECKED);
    // Only channels 1 and 2 are edited here; the third percentage passes through SaveCriteria
    // unchanged.
    artefacts[0] = parms[kParmsArtefactPercent];
    artefacts[1] = parms[kParmsArtefactPercent + 1];
}

// Shows the value to be saved beside the open recording's own for both channels. It reads the
// module's copy and not the file, so a value just taken over appears before it is saved.
void ShowArtefacts(plat::HWND dialog) {
    const std::pair<int, int> edits[] = {{IDC_CRIT_ARTEF1, artefacts[0]},
                                         {IDC_CRIT_ARTEF1_OLD, RecordingArtefact(0)},
                                         {IDC_CRIT_ARTEF2, artefacts[1]},
                                         {IDC_CRIT_ARTEF2_OLD, RecordingArtefact(1)}};
    for (const auto& [item, value] : edits) {
        char text[16];
        std::snprintf(text, sizeof text, "%d%%", value);
        plat::SetDlgItemText(dialog, item, text);
    }
}

bool Ticked(plat::HWND dialog, int item) { return plat::IsDlgButtonChecked(dialog, item) == plat::BST_CHECKED; }

// A switch box against its u32 field: stores it and says whether it changed.
bool TakeSwitch(plat::HWND dialog, int item, std::uint8_t* field) {
    // The stored word becomes exactly 0 or 1. A word holding 5 shows as ticked, is rewritten as 1
    // and counts as a change.
    const std::uint32_t now = Ticked(dialog, item) ? 1 : 0;
    const bool changed = now != U32At(field);
    PutU32At(field, now);
    return changed;
}

}  // namespace

// Reads the file again and changes only the fields the dialog offers, so the ST points, the match
// percentages and the reserved words survive the rewrite. Returns 1 once the file is written and 0
// when it could not be read or written; the dialog ends with that result.
int SaveCriteria(plat::HWND dialog) {
    using namespace plat;
    std::uint8_t parms[kAnalParmsSize] = {};
    if (!ReadParms(parms)) {
        // Opening an existing file fails quietly in the file layer: the box it shows for
        // other failures tells the operator that nothing was saved.
        char text[400];
        std::snprintf(text, sizeof text, "Could not open file %s\n", Settings ? Settings->ProgPath(kPathParms) : "parms.dat");
        plat::SystemMessageBox(text, "FILE I/O");
        return 0;
    }
    // The choices are taken into the record first; the marks follow only once the file
    // holds them, so that a failed write leaves the program as it was.
    bool changed = false, pacemaker = false, qrsMix = false, ptFilter = false, artefact = false;
    for (const CRITERION_LIST& list : kLists) {
        const LRESULT chosen = SendDlgItemMessage(dialog, list.item, CB_GETCURSEL, 0, 0);
        // The list answers with a negative index when nothing is selected. The stored value then
        // stays and does not count as a change.
        if (chosen < 0 || chosen >= static_cast<LRESULT>(list.values.size())) continue;
        const int value = *(list.values.begin() + chosen);
        // Compared before the new value overwrites the old one; afterwards the difference could
        // not be seen.
        if (value != U16At(parms + list.offset)) changed = true;
        PutU16At(parms + list.offset, value);
    }
    pacemaker = TakeSwitch(dialog, IDC_CRIT_PACEMAKER, parms + kParmsPacemakerAnalysis);
    // Without 291 the two boxes are ignored and their words stay as stored, because a tick would
    // have no effect on an analysis.
    if (U32At(parms + kParmsFlagsValid) == kParmsValidMagic) {
        qrsMix = TakeSwitch(dialog, IDC_CRIT_QRS_MIX, parms + kParmsQrsMixClassification);
        ptFilter = TakeSwitch(dialog, IDC_CRIT_PT_FILTER, parms + kParmsIntensivePtFilter);
    }
    for (int ch = 0; ch < 2; ++ch)
        if (parms[kParmsArtefactPercent + ch] != artefacts[ch]) {
            artefact = true;
            parms[kParmsArtefactPercent + ch] = artefacts[ch];
        }
    changed = changed || pacemaker || qrsMix || ptFilter || artefact;
    const char* path = Settings ? Settings->ProgPath(kPathParms) : "parms.dat";
    // Up to here only the local buffer has changed, so leaving on failure needs nothing undone.
    // The record is written even when no choice differs; only the marks below depend on a change.
    if (!FileReplaceWhole(path, parms, kAnalParmsSize)) {
        char text[400];
        std::snprintf(text, sizeof text, "Could not write file %s\nThe criteria were not changed.\n", path);
        plat::SystemMessageBox(text, "FILE I/O");
        return 0;
    }
    // Slot 0 stands for the pacemaker switch and slot 1, set below, for the filter.
    if (pacemaker) FullAnalysisNeeded[0] = 1;
    if (qrsMix) {
        QrsMixSwitchChanged = 1;
        // Taken from the record after TakeSwitch has normalised it, so it is 0 or 1.
        QrsMixInUse = static_cast<int>(U32At(parms + kParmsQrsMixClassification));
    }
    if (ptFilter) FullAnalysisNeeded[1] = 1;
    if (artefact) ArtefactSettingsChanged = 1;
    // True for any difference, a list value included, while the flags above cover only the
    // switches and the artefact percentages.
    if (changed) {
        MarkClassEdit();
        // Sent, not posted: the trend command has been handled before this function returns, and
        // so before the dialog is told to end.
        if (MainWindow) SendMessage(MainWindow, WM_COMMAND, kCmdTrend, 0);
    }
    return 1;
}

plat::INT_PTR CriterionDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG:
        Start(dialog);
        return 1;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        // The dialog closes even when saving failed; the message has been shown by then and the
        // result is 0.
        case IDOK: EndDialog(dialog, SaveCriteria(dialog)); return 1;
        // Values taken over with the TAKE buttons are dropped: they were only in the module's
        // copy, which Start sets anew next time.
        case IDCANCEL: EndDialog(dialog, 0); return 1;
        case IDC_CRIT_SHOW_ARTEFACTS: ShowArtefacts(dialog); return 1;
        case IDC_CRIT_TAKE1:
        case IDC_CRIT_TAKE2: {
            const int ch = LOWORD(wParam) == IDC_CRIT_TAKE1 ? 0 : 1;
            // Changes only the pending value, which reaches the file on OK. With no recording open
            // it becomes 0.
            artefacts[ch] = static_cast<std::uint8_t>(RecordingArtefact(ch));
            PostMessage(dialog, WM_COMMAND, IDC_CRIT_SHOW_ARTEFACTS, 0);
            return 1;
        }
        default: return 0;
        }
    default: return DialogTail(dialog, message, wParam, lParam, {kPlainMessageColorId});
    }
}
