// The pane buttons' pictures: pictograms for the buttons that act on the pane (find, step,
// print, zoom, select, insert, the stepping setting, merge and split, the script screen's
// views and edits), and for the buttons that name a beat label, an event kind, a channel,
// an instruction or an operator their short text or sign in a 5 x 7 face.
//   PaneButtonBitmapIds, PaneButtonSize, InstallPaneButtonPictures
#include "holdrix/resources/pane_button_pictures.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "holdrix/resources/pictogram_images.h"
#include "platform/gdi/bitmap_resources.h"

namespace {

// Start of the id range for all pane pictures. Every table entry takes nine ids from here, three
// image sets of three images, whether or not it fills them all.
constexpr int kFirstPaneBitmapId = 1000;

// Sizes: the strip pane's column (20 x 10, so that a button is 22 x 13 and the next one 14
// below), the step arrows beside each other (9 x 20: their row is 24 high, the distance the
// toolbar table moves print and zoom up where it hides the arrows), the stepping buttons (20 x 20), the
// event kinds (52 x 15: a button every 19 pixels, beside its count at x 60) and the
// buttons of the other panes (22 x 14).
constexpr PANE_BUTTON_SIZE kColumn{20, 10};
// The arrow pictograms are 7 x 13, which leaves a margin of one pixel at each side and three
// above.
constexpr PANE_BUTTON_SIZE kArrow{9, 20};
constexpr PANE_BUTTON_SIZE kStepping{20, 20};
// The longest labels have seven letters, 41 pixels wide, so they still fit with a margin when
// drawn one pixel to the right.
constexpr PANE_BUTTON_SIZE kKind{52, 15};
// Also the size PaneButtonSize gives for a command that has no entry in the table.
constexpr PANE_BUTTON_SIZE kOther{22, 14};

// One button's look. The image sets let the same button appear in up to three variants; text
// decides which sets exist, and ink matters only for the sets that do.
struct PANE_BUTTON_PICTURE {
    int commandId;
    const char* text[3];   // per image set; null: as set 0; "" for a button with a pictogram
    // Colours left out in the table become zero, but they are not used, since a set without text
    // is not drawn.
    std::uint32_t ink[3];  // 0x00RRGGBB per set
    PANE_BUTTON_SIZE size;
};

constexpr std::uint32_t kBlack = 0x000000, kBlue = 0x1040C0, kRed = 0xC01010, kGreen = 0x107020;

// The position in this table fixes the bitmap ids, so inserting an entry shifts the ids of those
// after it; take them from PaneButtonBitmapIds and do not store them as constants. Command ids
// must be unique, because the searches stop at the first match. Only 2370, 2371 and 2372 have
// three sets, the same letter in black, green and blue. An entry with "" needs its row in
// kPictograms, or its button shows an empty face.
const PANE_BUTTON_PICTURE kPictures[] = {
    {4110, {""}, {kBlue}, kColumn},     {4109, {""}, {kBlue}, kColumn},
    {4014, {""}, {kBlack}, kArrow},      {4013, {""}, {kBlack}, kArrow},
    {4015, {""}, {kBlack}, kColumn},   {4020, {""}, {kBlack}, kColumn},
    {4049, {""}, {kBlack}, kColumn},
    {2370, {"N", "N", "N"}, {kBlack, kGreen, kBlue}, kColumn},
    {2371, {"S", "S", "S"}, {kBlack, kGreen, kBlue}, kColumn},
    {2372, {"B", "B", "B"}, {kBlack, kGreen, kBlue}, kColumn},
    {2373, {"F"}, {kBlack}, kColumn},     {2374, {"V"}, {kRed}, kColumn},
    {2375, {"P"}, {kBlack}, kColumn},     {2377, {"A"}, {kBlack}, kColumn},
    {2434, {""}, {kBlue}, kColumn},
    {2348, {""}, {kBlack}, kStepping},   {2349, {""}, {kBlack}, kStepping},
    {2350, {""}, {kGreen}, kStepping},
    {2380, {"ST1"}, {kBlack}, kOther},    {2381, {"ST2"}, {kBlack}, kOther},
    {2382, {"ST3"}, {kBlack}, kOther},
    {2383, {"1-"}, {kBlack}, kOther},     {2384, {"1+"}, {kBlack}, kOther},
    {2385, {"2-"}, {kBlack}, kOther},     {2386, {"2+"}, {kBlack}, kOther},
    {2387, {"3-"}, {kBlack}, kOther},     {2388, {"3+"}, {kBlack}, kOther},
    {2391, {"W1"}, {kBlack}, kOther},     {2392, {"W2"}, {kBlack}, kOther},
    {2393, {"W3"}, {kBlack}, kOther},
    {2432, {""}, {kBlack}, kOther},    {2433, {""}, {kBlack}, kOther},
    {2436, {"QT1"}, {kBlack}, kOther},    {2437, {"QT2"}, {kBlack}, kOther},
    {2438, {"QT3"}, {kBlack}, kOther},
    {2439, {"B1"}, {kBlack}, kOther},     {2440, {"B2"}, {kBlack}, kOther},
    {2441, {"B3"}, {kBlack}, kOther},
    {2445, {"P1"}, {kBlack}, kOther},     {2446, {"P7"}, {kBlack}, kOther},
    {2447, {"W-"}, {kBlack}, kOther},     {2448, {"W+"}, {kBlack}, kOther},
    {2449, {"C-"}, {kBlack}, kOther},     {2450, {"C+"}, {kBlack}, kOther},
    {2451, {""}, {kGreen}, kOther},
    {2400, {"PATIENT"}, {kBlack}, kKind}, {2401, {"SVES"}, {kBlack}, kKind},
    {2402, {"S_COU"}, {kBlack}, kKind},   {2403, {"S_SAL"}, {kBlack}, kKind},
    {2404, {"S_VT"}, {kBlack}, kKind},    {2405, {"S_FIB"}, {kBlack}, kKind},
    {2406, {"S_FLU"}, {kBlack}, kKind},   {2407, {"VES"}, {kRed}, kKind},
    {2408, {"V_COU"}, {kRed}, kKind},     {2409, {"V_SAL"}, {kRed}, kKind},
    {2410, {"V_T"}, {kRed}, kKind},       {2411, {"V_BIG"}, {kRed}, kKind},
    {2412, {"RONT"}, {kRed}, kKind},      {2413, {"V_FIB"}, {kRed}, kKind},
    {2414, {"V_FLU"}, {kRed}, kKind},     {2415, {"L_ASY"}, {kBlue}, kKind},
    {2416, {"L_LONG"}, {kBlue}, kKind},   {2417, {"L_BRADY"}, {kBlue}, kKind},
    {2418, {"ST_ELEV"}, {kGreen}, kKind}, {2419, {"ST_DEPR"}, {kGreen}, kKind},
    {2420, {"USER"}, {kBlack}, kKind},
    // The script screen: its views, the grid edits, the instructions, the operand and the
    // operators and relations (their own signs), open, save and run.
    {2456, {""}, {kBlack}, kOther},       {2457, {""}, {kBlack}, kOther},
    {2458, {""}, {kBlack}, kOther},       {2487, {""}, {kBlack}, kOther},
    {2459, {""}, {kBlack}, kOther},       {2460, {""}, {kBlack}, kOther},
    {2461, {""}, {kBlack}, kOther},       {2462, {""}, {kBlack}, kOther},
    {2463, {""}, {kBlack}, kOther},       {2464, {"A=B"}, {kBlue}, kOther},
    {2465, {"FOR"}, {kBlue}, kOther},     {2466, {"IF"}, {kBlue}, kOther},
    {2467, {"VAR"}, {kBlue}, kOther},     {2468, {""}, {kGreen}, kOther},
    {2469, {""}, {kRed}, kOther},         {2470, {"123"}, {kBlack}, kOther},
    {2471, {"+"}, {kBlack}, kOther},      {2472, {"-"}, {kBlack}, kOther},
    {2473, {"*"}, {kBlack}, kOther},      {2474, {"/"}, {kBlack}, kOther},
    {2475, {"&"}, {kBlack}, kOther},      {2476, {"|"}, {kBlack}, kOther},
    {2477, {"&&"}, {kBlack}, kOther},     {2478, {"||"}, {kBlack}, kOther},
    {2479, {"<"}, {kBlack}, kOther},      {2480, {">"}, {kBlack}, kOther},
    {2481, {"="}, {kBlack}, kOther},      {2482, {"!="}, {kBlack}, kOther},
    {2483, {"<="}, {kBlack}, kOther},     {2484, {">="}, {kBlack}, kOther},
    {2485, {""}, {kBlack}, kOther},       {2486, {""}, {kBlack}, kOther},
    {2488, {""}, {kGreen}, kOther},
};
// Signed, so that IndexOf can count with int and return -1 for a missing entry.
constexpr int kPictureCount = static_cast<int>(sizeof kPictures / sizeof kPictures[0]);

// The face and grey colours here apply to text buttons only. Pictogram buttons get theirs from
// PictogramButtonImage, so changing these values alone would make the two kinds differ.
constexpr std::uint32_t kFaceUp = 0xECECEC;
constexpr std::uint32_t kFaceDown = 0xCFCFCF;
constexpr std::uint32_t kGrey = 0x9A9A9A;

// Linear search; the result points into the constant table, so it stays valid and must not be
// freed. Null means that the command has no pane picture.
const PANE_BUTTON_PICTURE* Find(int commandId) {
    for (const PANE_BUTTON_PICTURE& p : kPictures)
        if (p.commandId == commandId) return &p;
    return nullptr;
}

// 5 x 7 glyphs, one byte a row, bit 4 the leftmost column.
struct GLYPH {
    char c;
    std::uint8_t rows[7];
};
// Holds capitals, digits and a few signs, with no lower case and no space. A label that uses
// another character needs its glyph added here first, or that place stays blank.
const GLYPH kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'<', {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}}, {'>', {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}},
    {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}}, {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}},
    {'*', {0x00, 0x15, 0x0E, 0x1F, 0x0E, 0x15, 0x00}}, {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
    {'&', {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D}}, {'|', {0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
};

// Pictograms ('.' the face, each other letter a colour of PictogramButtonImage), each centred
// on its button.
struct PANE_PICTOGRAM {
    int commandId;
    // Rows not given are null and so end the picture early. PictogramImage also stops at 14, so a
    // picture that uses all the rows needs no null.
    const char* rows[14];  // null-ended
};

// A row here takes precedence over the text of the same command in kPictures, and the ink given
// there has no effect on it. A pictogram is only installed if its command also stands in
// kPictures, because the installation walks that table.
const PANE_PICTOGRAM kPictograms[] = {
    {4110, {"b....b...b", "b...bb..bb", "b..bbb.bbb", "b.bbbbbbbb", "b..bbb.bbb", "b...bb..bb", "b....b...b"}},
    {4109, {"b...b....b", "bb..bb...b", "bbb.bbb..b", "bbbbbbbb.b", "bbb.bbb..b", "bb..bb...b", "b...b....b"}},
    {4014, {"......k", ".....kk", "....kkk", "...kkkk", "..kkkkk", ".kkkkkk", "kkkkkkk", ".kkkkkk", "..kkkkk",
            "...kkkk", "....kkk", ".....kk", "......k"}},
    {4013, {"k......", "kk.....", "kkk....", "kkkk...", "kkkkk..", "kkkkkk.", "kkkkkkk", "kkkkkk.", "kkkkk..",
            "kkkk...", "kkk....", "kk.....", "k......"}},
    {4015, {"..kkkkkkk..", "..kwwwwwk..", "kkkkkkkkkkk", "klllllllllk", "kllllllllgk", "kdddddddddk",
            "kkkwwwwwkkk", "..kwkkkwk..", "..kwwwwwk..", "..kkkkkkk.."}},
    {4020, {"..kkk......", ".k...k.....", "k..b..k....", "k.bbb.k....", "k..b..k....", ".k...k.....",
            "..kkk.kk...", "......kkk..", ".......kkk.", "........kk."}},
    {4049, {"kkkkkkkkkkkk", "k..........k", "k........g.k", "k.......gg.k", "k..g...gg..k", "k..gg.gg...k",
            "k...ggg....k", "k....g.....k", "k..........k", "kkkkkkkkkkkk"}},
    {2434, {"..k.......b..", "..k.......b..", ".k.k...bbbbbb", ".k.k......b..", "kk.k.kkk..b..",
            "...k.k.......", "....k........"}},
    {2348, {"bbbbbbbbbbb", ".bbbbbbbbb.", "..bbbbbbb..", "...bbbbb...", "....bbb....", ".....b....."}},
    {2349, {".....b.....", "....bbb....", "...bbbbb...", "..bbbbbbb..", ".bbbbbbbbb.", "bbbbbbbbbbb"}},
    {2350, {"g......", "gg.....", "ggg....", "gggg...", "ggggg..", "gggggg.", "ggggggg", "gggggg.", "ggggg..",
            "gggg...", "ggg....", "gg.....", "g......"}},
    {2432, {"......k......", "..k...k...k..", "...k..k..k...", "kkkkk.k.kkkkk", "...k..k..k...",
            "..k...k...k..", "......k......"}},
    {2433, {"......k......", "..k...k...k..", ".k....k....k.", "kkkkk.k.kkkkk", ".k....k....k.",
            "..k...k...k..", "......k......"}},
    {2451, {"........g", ".......gg", "g.....gg.", "gg...gg..", ".gg.gg...", "..ggg....", "...g....."}},
    // The script screen.
    {2456, {"kkkkkkkkkkkkk", "k...k...k...k", "k...k...k...k", "kkkkkkkkkkkkk", "k...k...k...k", "k...k...k...k",
            "kkkkkkkkkkkkk", "k...k...k...k", "k...k...k...k", "kkkkkkkkkkkkk"}},
    {2457, {"kkkkkkkkkkkkkk", "kwwwwwwwwwwwwk", "kwwwwwwwwrwwwk", "kwwwwwwwrwrwwk", "kwrwwwwrwwwrwk",
            "kwwrwwrwwwwwrk", "kwwwrrwwwwwwwk", "kwwwwwwwwwwwwk", "kkkkkkkkkkkkkk"}},
    {2458, {"kkkkkkkkkkkkkk", "kwwwwwwwwwwwwk", "kwwwwwwwwwwwwk", "kwwwwwwwwwwwwk", "kwwwwwwwwwwwwk",
            "kwwwwwwwwwwwwk", "kwwwwwwwwwwwwk", "kwwwwwwwwwwwwk", "kkkkkkkkkkkkkk"}},
    {2487, {"kkkkkkkkkkkkkk", "kwwwwwwwwwwwwk", "kwbbbbbbbwwwwk", "kwwwwwwwwwwwwk", "kwbbbbbbbbbbwk",
            "kwwwwwwwwwwwwk", "kwbbbbbwwwwwwk", "kwwwwwwwwwwwwk", "kkkkkkkkkkkkkk"}},
    {2459, {"kkk......", "k.k...g..", "k.k...g..", "k.k.ggggg", "k.k...g..", "k.k...g..", "k.k......", "kkk......"}},
    {2460, {"kkk......", "k.k......", "k.k......", "k.k.rrrrr", "k.k......", "k.k......", "k.k......", "kkk......"}},
    {2461, {"kkkkkkkkk", "k.......k", "kkkkkkkkk", ".........", "....g....", "....g....", "..ggggg..", "....g....",
            "....g...."}},
    {2462, {"kkkkkkkkk", "k.......k", "kkkkkkkkk", ".........", ".........", ".........", "..rrrrr.."}},
    {2463, {"kkkkkkkkk", "k.......k", "k.r...r.k", "k..r.r..k", "k...r...k", "k..r.r..k", "k.r...r.k", "k.......k",
            "kkkkkkkkk"}},
    {2468, {"........g", ".......gg", "g.....gg.", "gg...gg..", ".gg.gg...", "..ggg....", "...g....."}},
    {2469, {"r.....r", "rr...rr", ".rr.rr.", "..rrr..", ".rr.rr.", "rr...rr", "r.....r"}},
    {2485, {".kkkk.........", "kyyyyk........", "kyyyyykkkkkkk.", "kyyyyyyyyyyyk.", "kyyykkkkkkkkkk",
            "kyyk.oooooooook", "kyk.ooooooook.", "kk.ooooooook..", "kkkkkkkkkkk..."}},
    {2486, {"kkkkkkkkkkk.", "kbwwwwwwwbkk", "kbwwwwwwwbbk", "kbbbbbbbbbbk", "kbbbbbbbbbbk", "kbbllllllbbk",
            "kbbldllllbbk", "kbbldllllbbk", "kkkkkkkkkkkk"}},
    {2488, {"g......", "gg.....", "ggg....", "gggg...", "ggggg..", "gggggg.", "ggggggg", "gggggg.", "ggggg..",
            "gggg...", "ggg....", "gg.....", "g......"}},
};

// Null is the normal answer for a button with a text label and makes the installation draw the
// text instead.
const PANE_PICTOGRAM* FindPictogram(int commandId) {
    for (const PANE_PICTOGRAM& p : kPictograms)
        if (p.commandId == commandId) return &p;
    return nullptr;
}

// Returns the seven row bytes of a character, or null where the face lacks it; Image has to test
// for that.
const std::uint8_t* GlyphRows(char c) {
    for (const GLYPH& g : kGlyphs)
        if (g.c == c) return g.rows;
    return nullptr;
}

// image 0 up, 1 down (darker face, text one pixel lower right), 2 disabled (grey text).
std::vector<std::uint32_t> Image(const char* text, std::uint32_t ink, PANE_BUTTON_SIZE size, int image) {
    // The pixels lie row by row from the top, so (x, y) is at y * width + x. Filling with the face
    // colour first means that only the glyph pixels need to be set afterwards.
    std::vector<std::uint32_t> out(static_cast<std::size_t>(size.width * size.height),
                                   image == 1 ? kFaceDown : kFaceUp);
    // The text must not be null; an empty one draws no glyphs and leaves the plain face.
    const int length = static_cast<int>(std::strlen(text));
    // Each character takes five columns and a gap of one, and the last gap is dropped: "ST1" is 3
    // * 6 - 1 = 17 wide.
    const int textWidth = length * 6 - 1;
    const int shift = image == 1 ? 1 : 0;
    // On a 22 pixel button "ST1" starts at (22 - 17) / 2 = 2, or at 3 when pressed. The division
    // drops the odd pixel, so the spare column falls on the right.
    const int left = (size.width - textWidth) / 2 + shift;
    // The glyphs are seven high: on a height of 14 they start at 3, or at 4 when pressed.
    const int top = (size.height - 7) / 2 + shift;
    const std::uint32_t colour = image == 2 ? kGrey : ink;
    for (int k = 0; k < length; ++k) {
        const std::uint8_t* rows = GlyphRows(text[k]);
        // An unknown character is skipped but keeps its six columns, so the letters after it do
        // not move.
        if (!rows) continue;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 5; ++x) {
                // Column 0 tests 0x10 and column 4 tests 0x01, which matches the leftmost column
                // in bit 4.
                if (!(rows[y] & (0x10 >> x))) continue;
                const int px = left + k * 6 + x, py = top + y;
                // Cuts off what falls outside the face. Four characters are 23 wide and would
                // start at -1 on a 20 pixel button; without this test such a text would write into
                // neighbouring rows or beyond the vector.
                if (px >= 0 && py >= 0 && px < size.width && py < size.height)
                    out[static_cast<std::size_t>(py * size.width + px)] = colour;
            }
    }
    return out;
}

// Measures the pictogram, centres it and leaves the drawing, including the pressed and disabled
// looks, to PictogramButtonImage.
std::vector<std::uint32_t> PictogramImage(const PANE_PICTOGRAM& p, PANE_BUTTON_SIZE size, int image) {
    int width = 0, height = 0;
    // The limit is tested before the row is read, so a picture of 14 full rows does not read past
    // the array. The width is that of the longest row.
    for (; height < 14 && p.rows[height]; ++height) width = std::max(width, static_cast<int>(std::strlen(p.rows[height])));
    // For the 7 x 13 arrow on a 9 x 20 button the offsets are 1 and 3.
    return PictogramButtonImage(p.rows, width, height, (size.width - width) / 2, (size.height - height) / 2, size.width,
                                size.height, image);
}

// Same search as Find, but it returns the position, since the bitmap ids are built from it.
int IndexOf(int commandId) {
    for (int i = 0; i < kPictureCount; ++i)
        if (kPictures[i].commandId == commandId) return i;
    return -1;
}

}  // namespace

// Fills nine ids in the order set * 3 + image, where image is 0 up, 1 down and 2 disabled. The
// caller must supply room for all nine.
bool PaneButtonBitmapIds(int commandId, int ids[9]) {
    const int index = IndexOf(commandId);
    // For an unknown command the caller's array is left as it was, so its contents may be used
    // only after a true result.
    if (index < 0) return false;
    // A button with one look repeats its three images in every set: the toolbar bitmap
    // cache holds each picture once.
    const PANE_BUTTON_PICTURE* p = Find(commandId);
    // Command 2370 has index 7 and its own text in each set, so it gets 1063 to 1071. Command 2373
    // has index 10 and one set, so it gets 1090, 1091 and 1092 three times over, and 1093 to 1098
    // stay unused.
    for (int set = 0; set < 3; ++set) {
        // Must agree with the test in InstallPaneButtonPictures that skips sets without text. If
        // only one of them changed, ids could be handed out for bitmaps that were not registered.
        const bool own = p && set > 0 && p->text[set];
        for (int image = 0; image < 3; ++image)
            ids[set * 3 + image] = kFirstPaneBitmapId + index * 9 + (own ? set * 3 : 0) + image;
    }
    return true;
}

// Gives the size of the picture, not of the button around it; the strip column's 20 x 10 picture
// belongs to a 22 x 13 button.
PANE_BUTTON_SIZE PaneButtonSize(int commandId) {
    const PANE_BUTTON_PICTURE* p = Find(commandId);
    return p ? p->size : kOther;
}

// Draws and registers the pictures for the whole table. PaneButtonBitmapIds only calculates
// numbers, so this has to run before those bitmaps are looked up.
void InstallPaneButtonPictures() {
    static std::once_flag once;
    // Later calls do nothing, and a call from another thread waits until the first has finished,
    // so no caller returns with the pictures half installed. If the first run throws, the next
    // call tries again.
    std::call_once(once, [] {
        // Shared by all calls of the lambda; each call overwrites all nine before using them.
        int ids[9];
        auto install = [&](int commandId, const char* const text[3], const std::uint32_t ink[3],
                           PANE_BUTTON_SIZE size) {
            // The result needs no test, because the commands come from kPictures and are therefore
            // found.
            PaneButtonBitmapIds(commandId, ids);
            for (int set = 0; set < 3; ++set) {
                // Such a set shares the ids of set 0, which are already registered. Going on would
                // pass a null text to Image. Set 0 is not tested, so each entry must give it a
                // text, if only "".
                if (set > 0 && !text[set]) continue;
                const char* t = text[set];
                const std::uint32_t colour = ink[set];
                const PANE_PICTOGRAM* pictogram = FindPictogram(commandId);
                for (int image = 0; image < 3; ++image) {
                    const std::vector<std::uint32_t> pixels =
                        pictogram ? PictogramImage(*pictogram, size, image) : Image(t, colour, size, image);
                    // The pixel vector lives for one turn of the loop, so the pointer is valid
                    // only during this call. Width and height must be those the image was drawn
                    // with, since the rows follow each other without a gap.
                    plat::RegisterBitmapResource(nullptr, ids[set * 3 + image], size.width, size.height,
                                                 pixels.data());
                }
            }
        };
        // Every entry goes through the same path, so a new button needs only its row in kPictures,
        // and one in kPictograms if it shows a drawing.
        for (const PANE_BUTTON_PICTURE& p : kPictures) install(p.commandId, p.text, p.ink, p.size);
    });
}
