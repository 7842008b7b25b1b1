// The plain data form of a resource module: dialog templates, menus, string table,
// accelerator tables, cursor and icon ids. The program's own resources and each language
// library (lang_N.so, which exports HoldrixResourceTable) are tables of this form; nothing
// in it points at code, so a library is pure data plus its one exported function.
#pragma once

#include <cstdint>

namespace plat {

enum ResItemKind {
    kResStatic = 1,
    kResEdit = 2,
    kResButton = 3,
    kResCheckBox = 4,
    kResRadioButton = 5,
    kResListBox = 6,
    kResComboBox = 7,   // a drop-down list (kResEditable: the operator may also type)
    kResGroupBox = 8,   // a frame with a caption round other items
};

// Item flags.
constexpr std::uint32_t kResReadOnly = 0x01;   // edit: read-only
constexpr std::uint32_t kResOwnerDraw = 0x02;  // the dialog draws the item (WM_DRAWITEM)
constexpr std::uint32_t kResDisabled = 0x04;
constexpr std::uint32_t kResHidden = 0x08;
constexpr std::uint32_t kResPassword = 0x10;   // edit: shows '*' for each character
constexpr std::uint32_t kResMultiLine = 0x20;  // edit: several lines
constexpr std::uint32_t kResDefault = 0x40;    // button: the default push button (Enter)
constexpr std::uint32_t kResCentre = 0x80;     // static or edit text centred
constexpr std::uint32_t kResRight = 0x100;     // static or edit text right-aligned
constexpr std::uint32_t kResEditable = 0x200;  // combo box: an editable combo

struct RES_DIALOG_ITEM {
    int kind;          // ResItemKind
    int id;            // item number
    const char* text;  // initial text (UTF-8), may be null
    std::uint32_t flags;
    int x, y, cx, cy;  // dialog units as laid out
    int textLimit;     // edit: characters the operator may type (0: no limit)
    int group;         // radio buttons of one group uncheck each other
};

struct RES_DIALOG {
    int id;
    const char* caption;
    int cx, cy;
    const RES_DIALOG_ITEM* items;
    int itemCount;
};

// A menu in flat form: level 0 entries are the bar's pop-ups, level 1 their items
// (level 2 a cascaded pop-up's items). id 0 with MF_SEPARATOR is a separator line.
struct RES_MENU_ITEM {
    int level;
    int id;
    const char* text;
    std::uint32_t flags;  // MF_GRAYED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
};

struct RES_MENU {
    int id;
    const RES_MENU_ITEM* items;
    int itemCount;
};

struct RES_STRING {
    int id;
    const char* text;  // UTF-8
};

struct RES_ACCEL {
    std::uint8_t flags;   // FVIRTKEY | FSHIFT | FCONTROL | FALT
    std::uint16_t key;    // virtual key
    std::uint16_t command;
};

struct RES_ACCEL_TABLE {
    int id;
    const RES_ACCEL* entries;
    int count;
};

struct RES_TABLE {
    const RES_DIALOG* dialogs;
    int dialogCount;
    const RES_MENU* menus;
    int menuCount;
    const RES_STRING* strings;
    int stringCount;
    const RES_ACCEL_TABLE* accelerators;
    int acceleratorCount;
    const int* cursorIds;
    int cursorCount;
    const int* iconIds;
    int iconCount;
    // For each of cursorIds, the standard cursor (IDC_ARROW, IDC_WAIT, ...) a display shows
    // for it; null: the arrow for every one.
    const int* cursorShapes = nullptr;
};

// The symbol every language library exports (C linkage) and its type.
#define HOLDRIX_RESOURCE_SYMBOL "HoldrixResourceTable"
using ResourceTableFn = const RES_TABLE* (*)();

}  // namespace plat
