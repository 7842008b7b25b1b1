// The script editor's dialogs: the program list with "New", the save choice with "Save As",
// a program's name, a user variable, the function's titles, a constant and the definitions of
// the display's plots. Number fields take their whole text; a refused field keeps its dialog.
//   ListPrgPrograms, OpenProgramList, SaveProgramDialog, PrgAskProgramName, PrgAskUserVariable,
//   PrgAskFunctionTitles, PrgAskConstValue, PrgAskDisplay, ReadPrgNumber
#include "holdrix/script/prg_dialogs.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "holdrix/base/dialog_common.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "holdrix/resources/resource_ids.h"
#include "holdrix/script/prg_commands.h"
#include "holdrix/script/prg_display.h"
#include "holdrix/script/prg_editor.h"
#include "platform/kernel/find.h"
#include "platform/kernel/paths.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace {

using namespace plat;

// What the open dialog works on; the dialogs are modal, one at a time on the UI thread.
std::string g_name;
PRG_VARIABLE_ANSWER g_variable;
// Borrowed from the caller of PrgAskFunctionTitles and set just while that dialog runs; the titles
// form uses it without a null check.
CS_PRG_INSTRUCTION* g_cell = nullptr;
std::int32_t g_value = 0;

std::string ItemText(HWND dialog, int item) { return GetDlgItemTextString(dialog, item); }

INT_PTR Tail(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DialogTail(dialog, message, wParam, lParam, {});
}

// The message box takes the focus, so it is handed back to the refused field after the box has
// closed.
void Refuse(HWND dialog, int item, const char* text) {
    ShowMessageBox(dialog, text, "Warning", 0);
    SetFocus(GetDlgItem(dialog, item));
}

// Each dialog of this file is one form: what its start fills in, what OK does (true ends the
// dialog with 1, false keeps it open) and, for the list and the save choice, its other
// buttons. One procedure runs them all; a dialog finds its form by its window, since the
// list's "New" opens the name dialog above it.
struct PRG_FORM {
    // May be null when the dialog needs nothing filled in.
    void (*start)(HWND dialog);
    // Must be set: FormProc calls it without a check. It stores the answer itself, since the
    // dialog's result carries just the 1.
    bool (*ok)(HWND dialog);
    // May be null. It is asked before OK and Cancel are looked at, and may end the dialog with a
    // result of its own.
    bool (*command)(HWND dialog, int id);  // true when it took the command
};

// Carries the form from RunForm to WM_INITDIALOG, the first moment at which the window and its
// form can be paired.
const PRG_FORM* g_starting = nullptr;
std::vector<std::pair<HWND, const PRG_FORM*>> g_open;

// Null for messages that reach a dialog before its WM_INITDIALOG; FormProc passes those to Tail.
const PRG_FORM* FormOf(HWND dialog) {
    for (const auto& [window, form] : g_open)
        if (window == dialog) return form;
    return nullptr;
}

INT_PTR FormProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // The pair is stored before start runs, because filling a field can already send
        // WM_COMMAND to this procedure. From here on a nested RunForm may overwrite g_starting
        // without harm to this dialog.
        g_open.push_back({dialog, g_starting});
        if (g_starting->start) g_starting->start(dialog);
        return 1;
    }
    const PRG_FORM* form = FormOf(dialog);
    if (message != WM_COMMAND || !form) return Tail(dialog, message, wParam, lParam);
    const int id = LOWORD(wParam);
    if (form->command && form->command(dialog, id)) return 1;
    if (id == IDOK) {
        if (form->ok(dialog)) EndDialog(dialog, 1);
        return 1;
    }
    if (id == IDCANCEL) {
        EndDialog(dialog, 0);
        return 1;
    }
    return 0;
}

// Returns what EndDialog was given: 1 for OK, 0 for Cancel, or a form's own value. The form's
// address is its key in g_open, so forms must outlive their dialogs and the same form can't be
// open twice at once.
INT_PTR RunForm(int templateId, const PRG_FORM& form) {
    g_starting = &form;
    const INT_PTR result = RunDialog(ProgramInstance, templateId, MainWindow, FormProc);
    // A closed window's handle may be given to a new one. A pair left behind would then be found
    // first and run the wrong form.
    std::erase_if(g_open, [&](const auto& open) { return open.second == &form; });
    return result;
}

const PRG_FORM kNameForm = {
    [](HWND dialog) { SetDlgItemText(dialog, IDC_PRG_FIELD, g_name.c_str()); },
    [](HWND dialog) {
        const std::string name = ItemText(dialog, IDC_PRG_FIELD);
        if (!PrgNameAccepted(name.c_str())) {
            Refuse(dialog, IDC_PRG_FIELD, "The program name must be a plain file name of 1 to 12 characters!");
            return false;
        }
        // Stored after the check, so a refused name never gets into g_name.
        g_name = name;
        return true;
    },
    nullptr,
};

// The box's line number serves as the index into PrgList, so the box has to show the names in the
// order they are added here, and PrgList must not change while the dialog is open.
const PRG_FORM kListForm = {
    [](HWND dialog) {
        for (const std::string& name : PrgList)
            SendDlgItemMessage(dialog, IDC_PRG_FIELD, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    },
    [](HWND dialog) {
        // LB_GETCURSEL gives LB_ERR when no line is selected, as after OK on an untouched list.
        const LRESULT line = SendDlgItemMessage(dialog, IDC_PRG_FIELD, LB_GETCURSEL, 0, 0);
        if (line == LB_ERR || line < 0 || line >= static_cast<LRESULT>(PrgList.size())) {
            Refuse(dialog, IDC_PRG_FIELD, "Please select the program!");
            return false;
        }
        g_name = PrgList[static_cast<std::size_t>(line)];
        return true;
    },
    [](HWND dialog, int id) {
        if (id != IDC_PRG_NEW) return false;
        std::string name;
        // The name dialog runs above this one and shares g_name with it. When it is cancelled the
        // list stays open; a name given there ends the list as OK would.
        if (PrgAskProgramName(&name) == 1) {
            g_name = name;
            EndDialog(dialog, 1);
        }
        return true;
    },
};

// "Save" ends with IDOK (1), "Save As" with its own id.
const PRG_FORM kSaveForm = {
    nullptr,
    [](HWND) { return true; },
    [](HWND dialog, int id) {
        if (id != IDC_PRG_SAVE_AS) return false;
        // Ends with the button's id, which lets SaveProgramDialog tell "Save As" from OK (1) and
        // Cancel (0).
        EndDialog(dialog, IDC_PRG_SAVE_AS);
        return true;
    },
};

// Nothing is refused here: the dialog closes on OK whatever was typed, and AddPrgUserVariable
// warns about a missing name or a bad size afterwards.
const PRG_FORM kVariableForm = {
    nullptr,
    [](HWND dialog) {
        g_variable = PRG_VARIABLE_ANSWER{};
        const std::string name = ItemText(dialog, IDC_PRG_FIELD);
        std::strncpy(g_variable.name, name.c_str(), kPrgVarNameSize - 1);
        std::int32_t size = 0;
        // Text such as "12x" becomes size 0, which lies below the smallest count allowed and so
        // leads to the block size warning.
        g_variable.count = ReadPrgNumber(dialog, IDC_PRG_FIELD + 1, &size) ? size : 0;
        g_variable.isDouble = IsDlgButtonChecked(dialog, IDC_PRG_FIELD + 2) == BST_CHECKED;
        return true;
    },
    nullptr,
};

// The title lines hold 5 characters for a FOR, 8 for an EXPRESSION and 6 for an IF.
int TitleLimit(std::uint32_t type) { return type == kCellForStart ? 5 : type == kCellExpression ? 8 : 6; }

// The cell is read at the start and written on OK, so Cancel leaves its titles as they were.
const PRG_FORM kTitlesForm = {
    [](HWND dialog) {
        for (int line = 0; line < 2; ++line) {
            // EM_LIMITTEXT holds back typing but not text set by the program, so a longer title
            // already in the cell still appears whole.
            SendDlgItemMessage(dialog, IDC_PRG_FIELD + line, EM_LIMITTEXT,
                               static_cast<WPARAM>(TitleLimit(g_cell->type)), 0);
            // strnlen stops inside the array even when a stored title has no terminating zero.
            const std::string text(g_cell->title[line], strnlen(g_cell->title[line], kPrgTitleSize - 1));
            SetDlgItemText(dialog, IDC_PRG_FIELD + line, text.c_str());
        }
    },
    [](HWND dialog) {
        for (int line = 0; line < 2; ++line) {
            const std::string text = ItemText(dialog, IDC_PRG_FIELD + line).substr(0, kPrgTitleSize - 1);
            // The whole line is zeroed first: a shorter title leaves nothing of the old one
            // behind, and the last byte stays 0 because the text was cut to one character fewer.
            std::memset(g_cell->title[line], 0, kPrgTitleSize);
            std::memcpy(g_cell->title[line], text.data(), text.size());
        }
        return true;
    },
    nullptr,
};

const PRG_FORM kConstForm = {
    nullptr,
    [](HWND dialog) {
        if (ReadPrgNumber(dialog, IDC_PRG_FIELD, &g_value)) return true;
        Refuse(dialog, IDC_PRG_FIELD, "The value isn't a number!");
        return false;
    },
    nullptr,
};

// A plot's definition: its fields in the dialog's order, over a copy of the header that
// is taken only when every number was read.
struct FORM_FIELD {
    // Tells what target points at: a char array of size bytes, a 32-bit number or a one-byte flag.
    // A wrong kind would make the form read and write past the field.
    enum Kind { kText, kNumber, kFlag } kind;
    void* target;
    int size;  // a text field's bytes (its characters one fewer)
};

// The working copy of the program's header. The targets in g_form point into it, so it is a fixed
// object and not a local of the form.
PRG_HEADER_TYPE g_header;
std::vector<FORM_FIELD> g_form;

// A field's place in the returned list is its dialog item: entry i belongs to IDC_PRG_FIELD + i.
// Inserting a field here therefore moves the items after it and needs the same change in the
// template.
std::vector<FORM_FIELD> PlotForm(int plot, PRG_HEADER_TYPE& h) {
    using F = FORM_FIELD;
    switch (plot) {
    case kPlotLegend:
        return {{F::kNumber, &h.scatterMax, 0}, {F::kFlag, &h.scatterAutorange, 0}};
    case kPlotScatter: {
        std::vector<F> f;
        for (auto& t : h.scatterTexts) f.push_back({F::kText, t, 9});
        for (std::int32_t* v : {&h.scatterXUnits, &h.scatterYUnits, &h.scatterXPixels, &h.scatterYPixels,
                                &h.scatterXOrigin, &h.scatterYOrigin, &h.scatterXMax, &h.scatterYMax})
            f.push_back({F::kNumber, v, 0});
        f.push_back({F::kFlag, &h.scatterRegression, 0});
        for (auto& t : h.scatterValueNames) f.push_back({F::kText, t, 6});
        return f;
    }
    case kPlotBarA:
    case kPlotBarB: {
        // Relies on the kPlotBar constants being consecutive, A before B, as the header's blocks
        // are.
        PRG_BAR_DISPLAY& b = h.bar[plot - kPlotBarA];
        std::vector<F> f;
        for (auto& t : b.texts) f.push_back({F::kText, t, 9});
        for (std::int32_t* v : {&b.xUnits, &b.xOrigin, &b.xUnitValue, &b.xGridStep}) f.push_back({F::kNumber, v, 0});
        f.push_back({F::kFlag, &b.autoscale, 0});
        f.push_back({F::kNumber, &b.yMax, 0});
        f.push_back({F::kNumber, &b.yOrigin, 0});
        for (auto& t : b.valueNames) f.push_back({F::kText, t, 6});
        return f;
    }
    case kPlotTrend: {
        std::vector<F> f;
        // Five fields for each curve: the second curve's origin is entry 5 + 2 = 7.
        for (int k = 0; k < 3; ++k) {
            f.push_back({F::kText, h.trendNames[k], 9});
            f.push_back({F::kText, h.trendDims[k], 9});
            f.push_back({F::kNumber, &h.trendYOrigin[k], 0});
            f.push_back({F::kNumber, &h.trendYMax[k], 0});
            f.push_back({F::kFlag, &h.trendAutoscale[k], 0});
        }
        return f;
    }
    default:
        return {};
    }
}

int PlotTemplate(int plot) {
    switch (plot) {
    case kPlotLegend: return IDD_PRG_LEGEND;
    case kPlotScatter: return IDD_PRG_SCATTER;
    case kPlotBarA:
    case kPlotBarB: return IDD_PRG_BAR;
    default: return IDD_PRG_TREND;
    }
}

// One form serves the four plot templates; g_form must be filled before it runs, and it decides
// which items are read.
const PRG_FORM kPlotForm = {
    [](HWND dialog) {
        for (std::size_t i = 0; i < g_form.size(); ++i) {
            const int item = IDC_PRG_FIELD + static_cast<int>(i);
            const FORM_FIELD& f = g_form[i];
            if (f.kind == FORM_FIELD::kText) {
                const char* text = static_cast<const char*>(f.target);
                SetDlgItemText(dialog, item, std::string(text, strnlen(text, f.size - 1)).c_str());
            } else if (f.kind == FORM_FIELD::kNumber) {
                SetDlgItemText(dialog, item, std::to_string(*static_cast<std::int32_t*>(f.target)).c_str());
            } else {
                CheckDlgButton(dialog, item, *static_cast<std::uint8_t*>(f.target) ? BST_CHECKED : 0);
            }
        }
    },
    [](HWND dialog) {
        // Fields are written one after another, so a bad number may come after good ones. Putting
        // the copy back makes OK take the whole form or none of it.
        const PRG_HEADER_TYPE saved = g_header;
        for (std::size_t i = 0; i < g_form.size(); ++i) {
            const int item = IDC_PRG_FIELD + static_cast<int>(i);
            const FORM_FIELD& f = g_form[i];
            if (f.kind == FORM_FIELD::kText) {
                // A text of 9 bytes takes 8 characters; the ninth stays 0.
                const std::string text = ItemText(dialog, item).substr(0, f.size - 1);
                std::memset(f.target, 0, f.size);
                std::memcpy(f.target, text.data(), text.size());
            } else if (f.kind == FORM_FIELD::kNumber) {
                if (!ReadPrgNumber(dialog, item, static_cast<std::int32_t*>(f.target))) {
                    g_header = saved;
                    Refuse(dialog, item, "The value isn't a number!");
                    return false;
                }
            } else {
                *static_cast<std::uint8_t*>(f.target) = IsDlgButtonChecked(dialog, item) == BST_CHECKED;
            }
        }
        return true;
    },
    nullptr,
};


}  // namespace

// On false the value is left untouched. Blanks before the number pass, as strtoll skips them, but
// a blank after it is refused. "3000000000" fits the 64-bit result but lies above 2147483647, so
// it is refused too.
bool ReadPrgNumber(HWND dialog, int item, std::int32_t* value) {
    const std::string text = GetDlgItemTextString(dialog, item);
    // strtoll would read an empty text as 0 with nothing left over, and the check below would let
    // it through.
    if (text.empty()) return false;
    // strtoll sets errno on overflow but doesn't clear it on success; an older error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno || *end || v < INT32_MIN || v > INT32_MAX) return false;
    *value = static_cast<std::int32_t>(v);
    return true;
}

std::vector<std::string> ListPrgPrograms() {
    std::vector<std::string> names;
    const std::string folder = plat::NativePath(std::string(Settings ? Settings->CorventaPath : "") + "cs");
    for (const plat::FoundFile& f : plat::FindFiles(folder + "/*.prg")) {
        // ".prg" takes 4 characters, so 5 is the shortest file name that leaves a program name:
        // "prg001.prg" gives "prg001".
        if (f.isDirectory || f.name.size() < 5) continue;
        const std::string name = f.name.substr(0, f.name.size() - 4);
        if (name.size() > static_cast<std::size_t>(kPrgListedNameMax) || name.find_first_of("\\/:") != std::string::npos)
            continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The field starts empty, and the caller's string is written on OK alone.
int PrgAskProgramName(std::string* name) {
    g_name.clear();
    if (RunForm(IDD_PRG_NAME, kNameForm) != 1) return 0;
    *name = g_name;
    return 1;
}

// Returns 1 once PrgName holds the program to open; reading that program is left to the caller.
int OpenProgramList() {
    ClosePrgProgram();
    // A program still loaded after the close means that it wasn't closed, so the choice of another
    // one is given up.
    if (PrgLoaded) return 0;
    PrgList = ListPrgPrograms();
    if (PrgList.empty()) {
        // Button set 1 is OK and Cancel, and the answer 1 is OK.
        if (ShowMessageBox(MainWindow, "Open a new program!", "New", 1) != 1) return 0;
        std::strcpy(PrgName, "prg001");
        return 1;
    }
    g_name.clear();
    if (RunForm(IDD_PRG_LIST, kListForm) != 1) return 0;
    // PrgName is a fixed array: snprintf cuts a name that is too long and still ends it with a
    // zero.
    std::snprintf(PrgName, sizeof PrgName, "%s", g_name.c_str());
    return 1;
}

int SaveProgramDialog() {
    if (!PrgLoaded) return 0;
    const INT_PTR choice = RunForm(IDD_PRG_SAVE, kSaveForm);
    if (choice == IDOK) return SavePrgProgram();
    if (choice != IDC_PRG_SAVE_AS) return 0;
    std::string name;
    if (PrgAskProgramName(&name) != 1) return 0;
    // SavePrgProgram is given no name, so the new one has to be in PrgName before the call.
    std::snprintf(PrgName, sizeof PrgName, "%s", name.c_str());
    return SavePrgProgram();
}

int PrgAskUserVariable(PRG_VARIABLE_ANSWER* answer) {
    if (RunForm(IDD_PRG_VARIABLE, kVariableForm) != 1) return 0;
    *answer = g_variable;
    return 1;
}

int PrgAskFunctionTitles(CS_PRG_INSTRUCTION* cell) {
    g_cell = cell;
    const INT_PTR result = RunForm(IDD_PRG_TITLES, kTitlesForm);
    // Dropped at once, so the pointer doesn't outlast the caller's cell.
    g_cell = nullptr;
    return result == 1 ? 1 : 0;
}

int PrgAskConstValue(std::int32_t* value) {
    g_value = 0;
    if (RunForm(IDD_PRG_CONST, kConstForm) != 1) return 0;
    *value = g_value;
    return 1;
}

int PrgAskDisplay(int plot) {
    if (!PrgLoaded || plot < kPlotLegend || plot > kPlotTrend) return 0;
    g_header = Prg.header;
    // Built anew for each run, since the entries are pointers into g_header chosen for this plot.
    g_form = PlotForm(plot, g_header);
    const INT_PTR result = RunForm(PlotTemplate(plot), kPlotForm);
    g_form.clear();
    if (result != 1) return 0;
    // The whole header is replaced, but just after OK with each number read; Cancel leaves the
    // program unchanged and unmarked.
    Prg.header = g_header;
    PrgChanged = 1;
    return 1;
}
