// The open-record document, data side: the one record being reviewed, with copies of its
// headers, its event index, beat window, mark blocks and class and template tables, and
// the accessors the review panes, the report pages and the trend code read through.
// A record comes in the X form (recording 'X' with its analysis file 'Y') or the older D
// form (one paged record file with a 515-byte header).
//
//   RECORD_DOC_TYPE / RecordDoc   the document and the program's one instance
//   (CurrentRecordPath, the record the next open takes: base/dispatch_state.h)
//   IsDForm              the record is of the older single-file form ('D')
//   DocPane              the pane at an index, null when out of range or not made
//   SCREEN_METRICS      what the display tells the document about the screen
//   EVENT_ITEM          one entry of the event index (22 bytes as the program keeps it)
//   DOC_TABLE_ENTRY     one class or template entry of the loaded tables
//   ConstructRecordDoc / DestroyRecordDoc
//   OpenDocFile / CloseDocFile / IdleCloseDocFile
//   AllocStTrend / BuildStTrend / FreeStTrend / FreeDocAuxBlock
//   LoadRecordDoc, ReadDocHeader, PosToClockTime, BeatListSpan, LoadBeatWindow, ReadMarkBlocks,
//   LoadClassTable, LoadTemplateTables, NumberClassTemplates, FindDominantClass,
//   ReloadDocTables
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/file_layer.h"

struct DRAW_WIN_TYPE;  // a review pane (review screens)

constexpr int kDocPaneCount = 30;
constexpr int kDiagnosisLines = 10;
constexpr int kDiagnosisLineSize = 91;    // 90 characters and a spare place
constexpr int kDiagnosisColumns = 90;
constexpr int kDiagnosisShortSize = 20;
constexpr int kEventKinds = 21;
constexpr std::size_t kDocPathSize = 200;
constexpr std::size_t kDHeaderSize = 515;
constexpr std::size_t kDocAnalysisHeaderSize = 338;
constexpr std::size_t kDocRecordingHeaderSize = 126;
constexpr std::size_t kExtremesBlockSize = 360;
constexpr int kExtremeCount = 13;
constexpr std::size_t kEventItemSize = 22;
constexpr std::size_t kEventRecordSize = 47;
constexpr std::size_t kEventTableSize = 104;
constexpr std::size_t kMarkBlockSize = 204;
constexpr int kMarksPerBlock = 100;
constexpr int kBeatWindowSamples = 45000;
constexpr int kDocTableRecords = 1024;
constexpr std::size_t kClassRecordSize = 484;
constexpr std::size_t kTemplateRecordSize = 242;
constexpr double kDFormAmplitudeScale = 313.0;
constexpr std::uint32_t kDFormConstant = 11000;
static_assert(4 + kMarksPerBlock * 2 == kMarkBlockSize);
static_assert(4 + 8 + 2 + 4 + 4 == kEventItemSize);

enum DocForm : std::uint32_t { kDocFormD = 0, kDocFormX = 1 };

// Event index item: u32 clock time (ms of the day); 8 bytes copied from the event or strip;
// u16 kind (2 = stored strip or event); u32 strip head position (D) or event sample
// position (X); u32 file position of the 47-byte event record (X).
struct EVENT_ITEM {
    std::uint32_t clockTime;
    std::uint8_t copied[8];
    std::uint16_t kind;
    std::uint32_t position;
    std::uint32_t eventRecord;
};

// Beat window entry: running index, beat word bits 0..10, label word, position halves.
struct BEAT_WINDOW_ENTRY {
    std::uint16_t index;
    std::uint16_t rr;
    std::uint16_t label;
    std::uint16_t positionLow;
    std::uint16_t positionHigh;
};

// A loaded class or template entry: file offset of its record, code word, count, number
// within its class, index + 1; class derived from the code word.
struct DOC_TABLE_ENTRY {
    std::uint32_t fileOffset;
    std::uint16_t codeWord;
    std::uint32_t count;
    std::uint16_t numberInClass;
    std::uint16_t indexPlusOne;
    std::uint16_t spare[2];
};

struct SCREEN_METRICS {
    std::uint32_t widthPixels, heightPixels;
    std::uint32_t widthMillimetres, heightMillimetres;
};

// The ST trend record of the ST trend screen: loaded rows of one lead and two change marks.
// One beat of a lead's ST table (STB), in beat-list order; filled by the ST measurement.
struct ST_BEAT {
    std::uint16_t rr;          // RR in 4-ms units, + 0x1000 a B beat, + 0x2000 QRS shape 21..24
    std::uint8_t code;         // the beat's ST episode code for the lead
    std::uint8_t usable;       // 1: usable for ST
    std::uint8_t scale;        // the lead's amplitude scale byte
    std::uint8_t flagged;      // 1: fibrillation mark, or an S or B label
    std::int16_t level3;       // level at the third measuring point less the baseline
    std::uint8_t avg180Valid;
    std::int16_t avg180;       // 180-beat running ST average centred on the beat
    std::uint8_t avg60Valid;
    std::int16_t avg60;        // 60-beat running ST average centred on the beat
    std::uint8_t levelBytes[2];
    std::int16_t reference;    // the lead's reference level word
    std::int8_t baseline[2];   // baseline references of the negative and positive ST point
    std::int8_t profile[12];   // 12 samples, 24 position units apart
};

struct ST_TREND_TYPE {
    int filled = 0;        // its rows were built (the ST trend screen was shown)
    int lead = 0;          // 1 to 3, 0 before the first rows were read
    int changed = 0;       // the record (offsets) was changed
    int leadChanged = 0;   // the lead's rows were changed
    int selected = 0;
    int rowsLoaded = 0;
    int offset = 0;        // measuring offset, -24 to 24 in steps of 4
    int point1 = 0;        // the two measuring-point offsets
    int point2 = 0;
    // What the ST measurement fills (holdrix/analysis/rhythm/st_trend.h).
    std::uint32_t computed = 0;
    std::uint32_t reservedWord = 0;
    std::uint32_t beatCount = 0;          // entries in STB
    std::vector<ST_BEAT> STB;
    std::vector<std::uint8_t> STT;        // 14 rows of 1,500 minute places
    std::int32_t stExtreme = 0;           // the row value of largest magnitude
    std::uint32_t stPoints[3] = {};       // the lead's ST points
    std::uint32_t templateValid = 0;
    std::uint16_t stTemplate[50] = {};
    std::uint16_t templatePos1 = 0;       // the J position
    std::uint16_t templatePos2 = 0;       // the J-ST distance less 80 ms
    std::uint32_t recompute = 0;
    // 0..7 cleared by the episode count (then its summary), three groups of four: episodes
    // of more than 1, 2 and 5 minutes by depth over 20, 120 and 220, and their total.
    std::uint16_t episodeCounters[20] = {};
};


// The hardware identifier of a record read back from the archive database.
constexpr std::uint32_t kRecorderFromArchive = 0xFFFFFFFFu;

struct RECORD_DOC_TYPE {
    std::uint32_t reserved = 0;
    FileHandle file = 0;                   // the document's own file (xFileOpen), 0 when closed
    std::uint32_t form = 0;                // DocForm
    char ownPath[kDocPathSize] = {};       // D: the record file; X: the analysis file
    char recordingPath[kDocPathSize] = {}; // X: the recording file
    std::uint8_t holdFlags[2] = {};
    std::uint32_t beatWindowCount = 0;
    std::vector<BEAT_WINDOW_ENTRY> beatWindow;
    int eventCounts[kEventKinds] = {};     // events per kind, counted while the index is built
    std::uint32_t eventCapacity = 0, eventCount = 0;
    std::vector<EVENT_ITEM> events;
    std::uint32_t formWord = 0;            // 0 D, 1 X
    std::uint32_t formSizeWord = 0;        // 8 D, 10 X
    std::uint32_t channelCount = 0;
    std::uint8_t channelFlags[4] = {};
    std::uint32_t lastUse = 0;             // nonzero when the file was used since the last timer tick
    std::uint32_t importMark = 0;          // set by the folder import while this record is open
    int screenMode = 0;
    std::uint8_t dHeader[kDHeaderSize] = {};  // byte 0 = 0: not loaded
    std::uint8_t analysisHeader[kDocAnalysisHeaderSize] = {};
    std::uint8_t recordingHeader[kDocRecordingHeaderSize] = {};
    std::uint8_t extremes[kExtremesBlockSize] = {};
    std::uint32_t recordingLength = 0;     // seconds up to the last beat
    std::uint32_t recordingDate[3] = {};   // year, month, day
    ST_TREND_TYPE* stTrend = nullptr;
    void* auxBlock = nullptr;
    int auxBlockFilled = 0;
    std::uint8_t parameterTail[9] = {};
    DRAW_WIN_TYPE* panes[kDocPaneCount] = {};  // created and freed by the review screens
    double amplitudeScale = 0;
    std::uint32_t amplitudeRange = 0;
    double calibration = 0;
    double sampleRate = 0;
    std::uint32_t paneWidth = 0, paneHeight = 0;      // millimetres
    std::uint32_t screenWidth = 0, screenHeight = 0;  // pixels
    int previousScreenMode = 0;
    std::uint32_t dFormConstant = 0;
    // Loaded tables and the mark blocks of the beat list.
    std::vector<DOC_TABLE_ENTRY> classTable;
    std::vector<DOC_TABLE_ENTRY> templateTable[2];
    std::vector<std::uint8_t> markBlocks;  // kMarkBlockSize each
    std::uint32_t markBlockCount = 0;
    std::uint32_t markBeatCount = 0;       // beats behind the mark blocks (X form)
    std::uint32_t storedStripCount = 0;    // D form
    long analysisSize = 0;                 // X form: length of the analysis file
    // What the frame and the review screens keep with the document.
    char path[kRecordPathSize] = {};       // the record ('X' or 'D' file)
    char storageForm = 'X';                // 'X' or 'D'
    int channels = 3;
    int focusedPane = 0;
    int reportPagesCounted = 0;
    int previewState = 0;                  // 0 preview not shown, 1 shown, 3 a page being drawn
    int printDotSize = 2;                  // the strip grid's dot radius on the printer
    int rebuildPanes = 0;
    int chosenEventKind = -1;              // SelectEventKind's choice, taken by the Event view
    int shownEventKind = 0;
    int eventTotalsPosition = 0;
    int environmentCount = -1;
    int fullDisclosureMark = 0;
    int stripSavePosition = 0;             // the first sample the strip save dialog shows
    int reanalysisMark1 = 0;
    int reanalysisMark2 = 0;
    // The turbulence screen's window (ticks of 1/125 s) and minimum count, set by each open.
    long hrtWindowLength = 900000;
    int hrtMinCount = 5;
    // The Diagnosis page: ten lines of text, a short one-line entry and the cursor that both
    // share (line and column; the column is the short line's cursor too).
    char diagnosis[kDiagnosisLines][kDiagnosisLineSize] = {};
    char diagnosisShort[kDiagnosisShortSize] = {};
    int diagnosisLine = 0;
    int diagnosisColumn = 0;
    int diagnosisField = 1;                // 1 the diagnosis text, any other value the short line
    // What the recording tells of its recorder (the service dialog shows it), taken at each
    // load of an X-form record.
    std::uint8_t recorderSoftware = 0;
    std::uint32_t recorderHardwareId = 0;  // kRecorderFromArchive: read back from the archive database
    std::uint16_t measurementNumber = 0;
    std::uint8_t stopMode = 0;             // 1 battery, 2 24 hours, 3 user, 4 memory
    // The review screens' view side: the pressed select button, the chosen small pane of
    // the extreme grid, the diagnosis form's record and field rectangles, the ST value span
    // of the pane being painted, the extreme a strip pane shows.
    int selectedPane = 0;
    int selectedGridPane = 0;
    std::uint8_t diagnosisRecord[935] = {};
    int diagnosisSelection[3] = {-1, -1, -1};
    int diagnosisOrigin[2] = {};
    int diagnosisFieldRects[4][4] = {};
    int diagnosisFlag = 0;                 // the form's OK was clicked
    int stValueSpan = 1200;
    int lastSelection = -1;
    int extremeIndex = 0;
    int minuteTablePage = -1;              // the page the minute table shows, -1 the hourly rows
    // Paging through events and the pane commands: every step from the first event, the
    // event-bar rows, the windowed trend, the positions handed to the strip save and
    // full-disclosure page dialogs.
    int stepFromStart = 0;
    int barRowCount = 0;
    int barHasLastKindRow = 0;
    int trendWindow[4] = {0, 0, 0, 60};
    int pagesDialogPos = 0;
    // The full-disclosure cursor memory (flag, pane value, shown position, cursor x and y)
    // and the page length in seconds that the 25-hour bar shows.
    std::uint8_t disclosureCursorFlag = 0;
    int disclosureCursor[4] = {};
    int disclosurePageSeconds = 600;
};

// The program's one document: null until the first successful open.
extern RECORD_DOC_TYPE* RecordDoc;

bool IsDForm(const RECORD_DOC_TYPE* doc);

inline DRAW_WIN_TYPE* DocPane(const RECORD_DOC_TYPE* doc, int i) {
    return i >= 0 && i < kDocPaneCount ? doc->panes[i] : nullptr;
}

void ConstructRecordDoc(RECORD_DOC_TYPE* doc, const SCREEN_METRICS& screen);
void DestroyRecordDoc(RECORD_DOC_TYPE* doc);
// True when a file is open (opening it "r+b" when closed) or the form is X.
bool OpenDocFile(RECORD_DOC_TYPE* doc);
void CloseDocFile(RECORD_DOC_TYPE* doc);
// Timer step: with no access since the last tick the file is closed unless holdOpen is 1.
void IdleCloseDocFile(RECORD_DOC_TYPE* doc, int holdOpen);
// 1, or 0 after "malloc ST_TREND_TYPE!" under "ERROR". BuildStTrend is the same step.
int AllocStTrend(RECORD_DOC_TYPE* doc);
int BuildStTrend(RECORD_DOC_TYPE* doc);
void FreeStTrend(RECORD_DOC_TYPE* doc);
void FreeDocAuxBlock(RECORD_DOC_TYPE* doc);

// 1 (also for a path whose extension begins with another letter than D or X: nothing is
// loaded); 0 when the record cannot be read.
int LoadRecordDoc(RECORD_DOC_TYPE* doc, const char* path);
int ReadDocHeader(RECORD_DOC_TYPE* doc);
// Milliseconds of the day of a position (high half x 65,536 + low half) at step 8
// (samples) or 4 (mark positions); hour, minute and second out.
std::uint32_t PosToClockTime(const RECORD_DOC_TYPE* doc, std::uint16_t low, std::uint16_t high, int step,
                             int* hour, int* minute, int* second);
// The beat list's place in the analysis file (X form): from header u32 at 1 to u32 at 5,
// the end kept within the file; false when the start lies inside the header.
bool BeatListSpan(const RECORD_DOC_TYPE* doc, long* start, long* end);
// The beats within [from, from + 45,000] samples; their number, 0 when none or no file.
int LoadBeatWindow(RECORD_DOC_TYPE* doc, std::uint32_t from);
// Builds (X) or reads (D) the 204-byte mark blocks into doc->markBlocks; their number.
int ReadMarkBlocks(RECORD_DOC_TYPE* doc);
int LoadClassTable(RECORD_DOC_TYPE* doc);
int LoadTemplateTables(RECORD_DOC_TYPE* doc);
void NumberClassTemplates(std::vector<DOC_TABLE_ENTRY>* table);
// The code (2, 8, 16 or 64) of the most populous class without the flags 0x1000 and
// 0x2000; 2 (normal beats) when no class table is loaded.
int FindDominantClass(const RECORD_DOC_TYPE* doc);
// Rebuilds the event index and reloads the class and template tables; 1, or 0.
int ReloadDocTables(RECORD_DOC_TYPE* doc);
// The class 0..8 of a code word.
int DocClassOfCode(std::uint16_t codeWord);
// Pane size in millimetres for a screen (the resolutions the review screens are laid out for).
void DocPaneSize(const SCREEN_METRICS& screen, std::uint32_t* width, std::uint32_t* height);
