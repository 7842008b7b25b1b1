// The settings record: built from the ini file at start-up, written back at once so that
// every start normalises the file, and kept until exit. Every subsystem reads its paths,
// colours and fonts from it, by field or by settings id through the getters.
//   SETTINGS_TYPE      the record; its constructor reads the ini file
//   INI_KEY_TAB        one entry per key: type, id, section, key, defaults, field
//   WriteAllIniKeys    writes every integer, string and font key back
//   CheckIniFile       an empty or damaged ini file refused, untouched
//   CheckBaseFolder    a base folder that does not exist refused
//   GetIniInt / SetIniInt / GetIniString / GetIniConst   access by settings id
#pragma once

#include <cstdint>
#include <string>

using COLORREF = std::uint32_t;  // 0x00BBGGRR

constexpr int kIniStringLength = 100;
constexpr int kProgPathCount = 13;
constexpr int kColorCount = 80;   // ids 9 to 88
constexpr int kFontCount = 15;    // ids 89 to 103
constexpr int kFirstColorId = 9;
constexpr int kFirstFontId = 89;

struct FONT_SETTING {
    char face[40];
    std::int32_t height;
    std::int32_t weight;
};
static_assert(sizeof(FONT_SETTING) == 48);

// The program paths: CorventaPath followed directly by each relative path, in this order.
// Path 1 is CorventaPath itself, so the list below is paths 2 to 14 (the third path is
// "PARAMS\selected_pat.dat", the fourth "RELEASE\Holdrix.exe").
enum ProgPathId {
    kPathHelp = 0,          // "HELP\dfu.pdf"
    kPathSelectedPatient,   // "PARAMS\selected_pat.dat"
    kPathProgram,           // "RELEASE\Holdrix.exe"
    kPathPellux,            // "RELEASE\Pellux.dll"
    kPathLang1,             // "RELEASE\lang_1.dll"
    kPathLang2,             // "RELEASE\lang_2.dll"
    kPathLang3,             // "RELEASE\lang_3.dll"
    kPathIni,               // "PARAMS\Corventa.ini"
    kPathParms,             // "PARAMS\parms.dat"
    kPathPrintOptions,      // "PARAMS\prn_opt.dat"
    kPathArchivePath,       // "PARAMS\ac_path.dat"
    kPathStamp,             // "PARAMS\stamp.txt"
    kPathBitmap,            // "BMP\cv05.bmp"
};

struct PROG_PATHS_TYPE {
    char path[kProgPathCount][kIniStringLength];
};

struct SETTINGS_TYPE {
    explicit SETTINGS_TYPE(const char* iniPath);

    char iniPath[200];
    std::int32_t Language;
    std::int32_t Mode;
    std::int32_t Port;
    std::int32_t PortOld;
    std::int32_t DispMMX;
    std::int32_t DispMMY;
    char DataPath[kIniStringLength];
    char CorventaPath[kIniStringLength];
    PROG_PATHS_TYPE progPaths;
    COLORREF colors[kColorCount];   // by id - 9
    FONT_SETTING fonts[kFontCount]; // in the order of ids 89-93, 96, 97, 94, 95, 98-103

    const char* ProgPath(ProgPathId which) const { return progPaths.path[which]; }
};

enum IniKeyType { kKeyEnd = 0, kKeyInt = 1, kKeyString = 2, kKeyConst = 3, kKeyFont = 4 };

struct INI_KEY_TAB {
    int type;
    int id;
    const char* section;
    const char* key;
    std::int32_t intDefault;
    COLORREF constValue;
    const char* stringDefault;
    void* field;  // bound to the record being built
};

// The program's one settings record (created by start-up, freed at exit).
extern SETTINGS_TYPE* Settings;

void WriteAllIniKeys(const char* iniPath);
// Before the settings are read: an ini file that holds no key, or a line no profile reader
// understands (binary bytes, text without '='), is refused with the returned message, which
// the start-up shows before it stops; the file is not touched, so the operator's paths are
// never replaced by defaults. Empty when sound.
std::string CheckIniFile(const char* iniPath);
// After the record is built: the base folder it names must exist, or every program path,
// the journal and the parameter files lie nowhere. The refusal, or empty when it exists.
std::string CheckBaseFolder(const SETTINGS_TYPE& settings);
// The getters walk the key table, which is bound to the record built last.
std::int32_t GetIniInt(int id);
int SetIniInt(const char* iniPath, int id, std::int32_t value);
char* GetIniString(int id);
const COLORREF* GetIniConst(int id);

// The colour of settings id 9-88 (0 for any other id).
COLORREF SettingsColor(int id);
// The font of settings id 89-103 (null for any other id).
const FONT_SETTING* SettingsFont(int id);
