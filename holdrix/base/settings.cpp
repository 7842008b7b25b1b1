/*
 * Builds the settings record from an ini file through one key table that serves reading, writing
 * back and lookup by id. The constructor binds the table's entries to the new record's fields,
 * fills each field according to its entry's type, and joins the program paths last because they
 * need the base folder just read. The table is shared state: the GetIni and SetIni functions and
 * WriteAllIniKeys reach the record through its field pointers, while SettingsColor and
 * SettingsFont go through Settings. CheckIniFile examines the raw file and needs no record;
 * CheckBaseFolder needs a finished one.
 */
#include "holdrix/base/settings.h"

#include "holdrix/base/file_layer.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

// The constructor does not set this pointer; whoever creates the record must assign it. Until then
// SettingsColor answers 0 and SettingsFont null, although the getters that walk the table already
// work.
SETTINGS_TYPE* Settings = nullptr;

namespace {

// ProgPathId indexes the finished paths, so the order here and in that enum must stay the same.
const char* const kProgPathNames[kProgPathCount] = {
    "HELP\\dfu.pdf",       "PARAMS\\selected_pat.dat", "RELEASE\\Holdrix.exe", "RELEASE\\Pellux.dll",
    "RELEASE\\lang_1.dll", "RELEASE\\lang_2.dll",      "RELEASE\\lang_3.dll",  "PARAMS\\Corventa.ini",
    "PARAMS\\parms.dat",   "PARAMS\\prn_opt.dat",      "PARAMS\\ac_path.dat",  "PARAMS\\stamp.txt",
    "BMP\\cv05.bmp",
};

// Font ids in the order of the record's font array.
const int kFontOrder[kFontCount] = {89, 90, 91, 92, 93, 96, 97, 94, 95, 98, 99, 100, 101, 102, 103};

// Position c belongs to id 9 + c. Id 63, for example, is position 54 and holds 0xFF0000, which is
// pure blue because the bytes run blue, green, red.
const COLORREF kColorConstants[kColorCount] = {
    0x826432, 0x963200, 0x68ACFF, 0xC0C0C0, 0x325A00, 0x000000, 0x000000, 0x800000, 0x96C5FF, 0xDFE7FF,  //  9-18
    0x96C5FF, 0x00489F, 0x800000, 0x0000FF, 0x0000FF, 0xFFFFFF, 0x00FF00, 0x963200, 0x325A00, 0x000080,  // 19-28
    0xFFFFFF, 0xE6E6E6, 0x00FFFF, 0x03E1DF, 0xB0FFFF, 0xFF6464, 0xFFB4B4, 0x000000, 0x000000, 0x808080,  // 29-38
    0xFF00FF, 0x0000FF, 0xFF0000, 0x800000, 0x00FFFF, 0x000000, 0x000000, 0x0000FF, 0x800000, 0x000080,  // 39-48
    0x008000, 0x0000FF, 0x0000FF, 0xFF0000, 0x00FF00, 0x0000FF, 0x00FF00, 0xFF0000, 0xFF0000, 0x0000FF,  // 49-58
    0x000000, 0x0000FF, 0x800000, 0xFF0000, 0xFF0000, 0x96FFFF, 0xFF0080, 0xFFA541, 0x800000, 0x000000,  // 59-68
    0x0463E3, 0x046DFB, 0xFFFFFF, 0x8BA027, 0xE2EDB1, 0x6C7D1E, 0x68ACFF, 0x0463E3, 0xE2EDB1, 0x6C7D1E,  // 69-78
    0xB3CD34, 0xFFAF57, 0xA8CFFF, 0x84BBFF, 0xDCDCDC, 0x000000, 0x000000, 0x000000, 0xFFFFFF, 0x808080,  // 79-88
};

// The key table, in its order: [Main], the colour constants, then the fonts. The colour
// entries are filled in by BuildKeyTable; the last entry (type 0) ends the table.
constexpr int kKeyCount = 8 + kColorCount + kFontCount;
// There are 8 + 80 + 15 = 103 entries and one terminator. A further [Main] key moves the colours
// and fonts along, so every 8 used as a count or offset, and the list of fields in BindKeyTable,
// must change with it.
INI_KEY_TAB g_keys[kKeyCount + 1] = {
    {kKeyInt, 1, "Main", "Language", 1, 0, nullptr, nullptr},
    {kKeyInt, 2, "Main", "Mode", 1, 0, nullptr, nullptr},
    {kKeyInt, 3, "Main", "Port", 888, 0, nullptr, nullptr},
    {kKeyInt, 4, "Main", "PortOld", 0, 0, nullptr, nullptr},
    {kKeyInt, 5, "Main", "DispMMX", 280, 0, nullptr, nullptr},
    {kKeyInt, 6, "Main", "DispMMY", 210, 0, nullptr, nullptr},
    {kKeyString, 7, "Main", "DataPath", 0, 0, "C:\\cvr-work\\data\\", nullptr},
    {kKeyString, 8, "Main", "CorventaPath", 0, 0, "C:\\cvr-work\\", nullptr},
};

struct FontKey {
    int id;
    const char* key;
    int height;
    int weight;
};
// This is the order of the table, not of the record: PrnText with id 94 comes first here but is
// stored in fonts[7], which FontIndex finds from kFontOrder.
const FontKey kFontKeys[kFontCount] = {
    {94, "PrnText", 300, 400},      {95, "PrnDim", 250, 400},       {96, "PrnHead1", 400, 400},
    {97, "PrnHead2", 400, 700},     {98, "Font_prn_aa", 250, 400},  {99, "Font_prn_bb", 250, 400},
    {100, "Font_prn_cc", 250, 400}, {101, "Font_prn_dd", 250, 400}, {102, "Font_prn_ee", 250, 400},
    {103, "Font_prn_ff", 250, 400}, {89, "DispText", 12, 400},      {90, "DispDim", 12, 400},
    {91, "Font_disp_aa", 12, 400},  {92, "Font_disp_bb", 12, 400},  {93, "Font_disp_cc", 12, 400},
};

// BindKeyTable uses the result as an array index without testing for -1, so every id in kFontKeys
// must also appear in kFontOrder.
int FontIndex(int id) {
    for (int i = 0; i < kFontCount; ++i)
        if (kFontOrder[i] == id) return i;
    return -1;
}

// Steps 1-2 of building the record: complete the table and bind each id to its field.
void BindKeyTable(SETTINGS_TYPE* s) {
    // Must follow the order of the first eight table entries. The void pointers hide the field
    // types, so the compiler would not notice an integer key bound to a text field.
    void* mainFields[8] = {&s->Language, &s->Mode, &s->Port, &s->PortOld,
                           &s->DispMMX,  &s->DispMMY, s->DataPath, s->CorventaPath};
    for (int i = 0; i < 8; ++i) g_keys[i].field = mainFields[i];
    for (int c = 0; c < kColorCount; ++c) {
        g_keys[8 + c] = {kKeyConst, kFirstColorId + c, "Color", "", 0, kColorConstants[c], nullptr, &s->colors[c]};
    }
    for (int f = 0; f < kFontCount; ++f) {
        const FontKey& k = kFontKeys[f];
        // The font entry's integer default is its height; its weight is kept in the const slot.
        g_keys[8 + kColorCount + f] = {kKeyFont, k.id, "Font", k.key, k.height, static_cast<COLORREF>(k.weight),
                                       "Arial", &s->fonts[FontIndex(k.id)]};
    }
    g_keys[kKeyCount] = {kKeyEnd, 0, nullptr, nullptr, 0, 0, nullptr, nullptr};
}

// A text that does not fit is cut to size - 1 characters and still terminated.
void CopyText(char* out, std::size_t size, const char* text) {
    std::snprintf(out, size, "%s", text);
}

// A font value has the form "face",height,weight; anything else takes the default.
void ReadFont(const INI_KEY_TAB& entry, const char* iniPath) {
    auto* font = static_cast<FONT_SETTING*>(entry.field);
    char value[kIniStringLength + 1];
    // The default is empty, so a missing key contains no quote and ends in the default branch
    // below, like a malformed value.
    plat::GetProfileString(entry.section, entry.key, "", value, sizeof value, iniPath);
    // Each search starts behind the previous hit and passes a null on, so testing comma2 alone
    // proves that all four marks were found. A comma inside the quoted face name is skipped,
    // because the first comma is looked for after the closing quote.
    const char* open = std::strchr(value, '"');
    const char* close = open ? std::strchr(open + 1, '"') : nullptr;
    const char* comma1 = close ? std::strchr(close + 1, ',') : nullptr;
    const char* comma2 = comma1 ? std::strchr(comma1 + 1, ',') : nullptr;
    std::memset(font, 0, sizeof *font);
    if (!comma2) {
        CopyText(font->face, sizeof font->face, entry.stringDefault);
        font->height = entry.intDefault;
        font->weight = static_cast<std::int32_t>(entry.constValue);
        return;
    }
    // For "Arial",300,400 the quotes are 6 apart, which gives a length of 5. The cap of 39 leaves
    // the last byte of face at the zero set by memset, and that zero terminates the name.
    std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(close - open - 1), sizeof font->face - 1);
    std::memcpy(font->face, open + 1, length);
    // atoi stops at the second comma, so no copy of the number is needed; text that is not a
    // number gives 0.
    font->height = std::atoi(comma1 + 1);
    font->weight = std::atoi(comma2 + 1);
}

// The type has to match as well as the id, so a getter never casts a field to a type other than
// its entry's.
const INI_KEY_TAB* FindEntry(int id, int type) {
    for (const INI_KEY_TAB* e = g_keys; e->type >= 1; ++e)
        if (e->id == id && e->type == type) return e;
    return nullptr;
}

// A line a profile reader understands: blank, a comment, a section head or a key line, and
// no control character but a tab.
bool SoundIniLine(const std::string& line) {
    // The unsigned type matters: as signed values, bytes from 0x80 up would be negative, and
    // accented letters in a path would count as control characters.
    for (unsigned char c : line)
        if (c < 0x20 && c != '\t') return false;
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == ';') return true;
    if (line[first] == '[') return line.find(']', first) != std::string::npos;
    const std::size_t equals = line.find('=', first);
    // At least one character must stand before the equals sign: "Port=" passes and "=888" does
    // not.
    return equals != std::string::npos && equals > first;
}

}  // namespace

std::string CheckIniFile(const char* iniPath) {
    std::string bytes;
    FileHandle file = FileOpen(iniPath, "rb");
    // A file that cannot be opened is not refused, so a missing file gets through this check.
    if (!file) return {};
    char chunk[4096];
    for (std::size_t got; (got = FileRead(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, got);
    FileClose(file);
    int lineNumber = 0;
    int firstBad = 0;
    bool anything = false;
    // Stops at the first bad line, whose number goes into the message. Lines count from 1, so 0
    // can mean that none was bad.
    for (std::size_t at = 0; at < bytes.size() && !firstBad;) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        // The carriage return of a Windows line end has to go first, because SoundIniLine would
        // reject it as a control character.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!SoundIniLine(line))
            firstBad = lineNumber;
        else if (line.find_first_not_of(" \t") != std::string::npos && line[line.find_first_not_of(" \t")] != ';')
            anything = true;
    }
    char text[400];
    if (firstBad)
        std::snprintf(text, sizeof text,
                      "The settings file %s is damaged (line %d cannot be read). It was left as it is and the program "
                      "does not start: mend or restore the file and start again.",
                      iniPath, firstBad);
    else if (!anything)
        std::snprintf(text, sizeof text,
                      "The settings file %s holds no settings. It was left as it is and the program does not start "
                      "on default paths: restore the file and start again.",
                      iniPath);
    else
        return {};
    return text;
}

std::string CheckBaseFolder(const SETTINGS_TYPE& settings) {
    std::error_code error;
    // With the error argument is_directory reports failure as false instead of throwing, so a
    // folder that cannot be examined is refused like a missing one.
    if (settings.CorventaPath[0] && std::filesystem::is_directory(plat::NativePath(settings.CorventaPath), error))
        return {};
    char text[500];
    std::snprintf(text, sizeof text,
                  "The base folder %s named by the settings file %s does not exist. The file was left as it is and "
                  "the program does not start: set CorventaPath in it and start again.",
                  settings.CorventaPath, settings.iniPath);
    return text;
}

SETTINGS_TYPE::SETTINGS_TYPE(const char* path) {
    // Clears the record bytewise, which is allowed only while its members are plain data; a
    // std::string member, for instance, would be destroyed by this.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    CopyText(iniPath, sizeof iniPath, path);
    // Must come before the loop, which writes through the field pointers. It also redirects the
    // getters from any earlier record to this one.
    BindKeyTable(this);
    for (const INI_KEY_TAB* e = g_keys; e->type >= 1; ++e) {
        switch (e->type) {
            case kKeyInt:
                *static_cast<std::int32_t*>(e->field) = plat::GetProfileInt(e->section, e->key, e->intDefault, iniPath);
                break;
            case kKeyString:
                plat::GetProfileString(e->section, e->key, e->stringDefault, static_cast<char*>(e->field),
                                       kIniStringLength, iniPath);
                break;
            case kKeyConst:
                *static_cast<COLORREF*>(e->field) = e->constValue;
                break;
            case kKeyFont:
                ReadFont(*e, iniPath);
                break;
        }
    }
    // No separator is inserted, so CorventaPath must end in a backslash: "C:\cvr-work\" gives
    // "C:\cvr-work\PARAMS\parms.dat". A result longer than 99 characters is cut.
    for (int p = 0; p < kProgPathCount; ++p)
        std::snprintf(progPaths.path[p], kIniStringLength, "%s%s", CorventaPath, kProgPathNames[p]);
}

// Takes the values from the record bound last, so one must have been built and still exist.
void WriteAllIniKeys(const char* iniPath) {
    char value[kIniStringLength + 64];
    for (const INI_KEY_TAB* e = g_keys; e->type >= 1; ++e) {
        switch (e->type) {
            case kKeyInt:
                std::snprintf(value, sizeof value, "%d", *static_cast<std::int32_t*>(e->field));
                break;
            case kKeyString:
                CopyText(value, sizeof value, static_cast<char*>(e->field));
                break;
            case kKeyFont: {
                auto* font = static_cast<FONT_SETTING*>(e->field);
                // The same form that ReadFont parses, so a written font reads back unchanged.
                std::snprintf(value, sizeof value, "\"%s\",%d,%d", font->face, font->height, font->weight);
                break;
            }
            default:
                continue;  // constants never reach the file
        }
        plat::WriteProfileString(e->section, e->key, value, iniPath);
    }
}

// An unknown id and an unbound table both give 0, which the caller cannot tell from a stored 0.
std::int32_t GetIniInt(int id) {
    const INI_KEY_TAB* e = FindEntry(id, kKeyInt);
    return e && e->field ? *static_cast<std::int32_t*>(e->field) : 0;
}

int SetIniInt(const char* iniPath, int id, std::int32_t value) {
    const INI_KEY_TAB* e = FindEntry(id, kKeyInt);
    if (!e || !e->field) return 0;
    *static_cast<std::int32_t*>(e->field) = value;
    char text[16];
    // Written in hexadecimal, so 888 becomes 0x378; WriteAllIniKeys later writes the same field in
    // decimal. A negative value appears as its 32-bit pattern, at most ten characters.
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
    plat::WriteProfileString(e->section, e->key, text, iniPath);
    return 1;
}

// Returns the record's own buffer, not a copy: it is valid only as long as the record, and writing
// to it changes the setting.
char* GetIniString(int id) {
    const INI_KEY_TAB* e = FindEntry(id, kKeyString);
    return e ? static_cast<char*>(e->field) : nullptr;
}

const COLORREF* GetIniConst(int id) {
    const INI_KEY_TAB* e = FindEntry(id, kKeyConst);
    return e ? static_cast<const COLORREF*>(e->field) : nullptr;
}

// An id out of range or a missing record gives 0, which is also the value of black.
COLORREF SettingsColor(int id) {
    if (!Settings || id < kFirstColorId || id >= kFirstColorId + kColorCount) return 0;
    return Settings->colors[id - kFirstColorId];
}

const FONT_SETTING* SettingsFont(int id) {
    int index = FontIndex(id);
    return Settings && index >= 0 ? &Settings->fonts[index] : nullptr;
}
