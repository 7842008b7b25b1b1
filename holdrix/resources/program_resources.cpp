// The program's own resources: the dialog templates of every subsystem joined into one
// table, the English string table and menus, the accelerator table, cursor and icon ids.
//   ProgramDialogs, ProgramResourceTable, InstallProgramResources
#include "holdrix/resources/program_resources.h"

#include <iterator>

#include "holdrix/resources/dialog_templates.h"
#include "holdrix/resources/language_texts.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

namespace {

using namespace plat;

// FVIRTKEY makes the second field a virtual key code, not a character. Function key codes are
// consecutive, so VK_F1 + 8 is F9.
const RES_ACCEL kMainAccelerators[] = {
    {FVIRTKEY | FCONTROL, static_cast<std::uint16_t>(VK_F1), 4091},                    // Open Data
    {FVIRTKEY | FALT, static_cast<std::uint16_t>(VK_F1 + 11), 4081},                  // Alt+F12
    {FVIRTKEY | FALT, static_cast<std::uint16_t>(VK_F1 + 10), 4082},                  // Alt+F11
    {FVIRTKEY | FCONTROL | FALT, static_cast<std::uint16_t>(VK_F1 + 8), 4112},        // Ctrl+Alt+F9
};
const RES_ACCEL_TABLE kAccelerators[] = {
    {IDA_MAIN, kMainAccelerators, static_cast<int>(std::size(kMainAccelerators))},
};

const int kCursors[] = {IDCUR_PROGRAM, IDCUR_WAIT};
// Runs parallel to kCursors: entry i is the shape for id i. The table's only cursor count comes
// from kCursors, so add to both arrays together and in the same order.
const int kCursorShapes[] = {plat::IDC_ARROW, plat::IDC_WAIT};
const int kIcons[] = {IDI_PROGRAM};

}  // namespace

const std::vector<RES_DIALOG>& ProgramDialogs() {
    // Built once, on the first call. Later calls return the same vector, whose elements no longer
    // move, so pointers into it stay usable.
    static const std::vector<RES_DIALOG> all = [] {
        std::vector<RES_DIALOG> joined;
        for (const DIALOG_SET& set : {FrameDialogs(), RecordingDialogs(), AnalysisDialogs(), ReportDialogs(),
                                      PatientDialogs(), ArchiveDialogs(), ScriptDialogs()})
            joined.insert(joined.end(), set.dialogs, set.dialogs + set.count);
        return joined;
    }();
    return all;
}

// The table stores pointers and counts, not copies, so the arrays behind it must live as long as
// it does. The first call also triggers the joining of the dialogs, through ProgramDialogs.
const RES_TABLE* ProgramResourceTable() {
    static const RES_TABLE table = [] {
        const LANGUAGE_TEXTS& texts = EnglishTexts();
        RES_TABLE t{};
        t.dialogs = ProgramDialogs().data();
        t.dialogCount = static_cast<int>(ProgramDialogs().size());
        t.menus = texts.menus;
        t.menuCount = texts.menuCount;
        t.strings = texts.strings;
        t.stringCount = texts.stringCount;
        t.accelerators = kAccelerators;
        // Counts tables, not keys: each accelerator table carries its own number of entries.
        t.acceleratorCount = static_cast<int>(std::size(kAccelerators));
        t.cursorIds = kCursors;
        t.cursorCount = static_cast<int>(std::size(kCursors));
        t.cursorShapes = kCursorShapes;
        t.iconIds = kIcons;
        t.iconCount = static_cast<int>(std::size(kIcons));
        return t;
    }();
    return &table;
}

// Repeated calls hand over the same table address, as the table is a function-local static.
void InstallProgramResources() { SetProgramResources(ProgramResourceTable()); }
