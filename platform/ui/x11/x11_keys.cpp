// X keys as the program's keys: the virtual-key code of a keysym and the UTF-8 text it types.
//   VirtualKeyOf, TextOfKeysym
#include <X11/keysym.h>
#include <iconv.h>

#include <string>

#include "platform/ui/messages.h"
#include "platform/ui/x11/x11_internal.h"

namespace plat::x11 {

// Turns X keysyms into the two things a key press yields, a virtual-key code and the text it
// types. The two lookups are independent: one key may have a code and no text, as the arrows do,
// or text and no code, as accented letters do. Both are pure functions of the keysym, so they need
// no connection and no lock, and an unknown keysym gives 0 or an empty string. Text is built as
// UTF-8 directly from the code point, except for the Latin-2 keysyms, which pass through iconv
// first.
unsigned VirtualKeyOf(unsigned long k) {
    // Both letter cases fold onto the capital's code: q is 16 past a, so it gives 'A' + 16 = 0x51,
    // the same as Q.
    if (k >= XK_a && k <= XK_z) return static_cast<unsigned>('A' + (k - XK_a));
    if (k >= XK_A && k <= XK_Z) return static_cast<unsigned>('A' + (k - XK_A));
    if (k >= XK_0 && k <= XK_9) return static_cast<unsigned>('0' + (k - XK_0));
    if (k >= XK_F1 && k <= XK_F24) return static_cast<unsigned>(VK_F1 + (k - XK_F1));
    if (k >= XK_KP_0 && k <= XK_KP_9) return static_cast<unsigned>(0x60 + (k - XK_KP_0));
    struct Pair {
        unsigned long keysym;
        unsigned vk;
    };
    // Left and right modifiers share one code here, and the keypad's navigation keys share theirs
    // with the main block, so the side or block is lost after this lookup.
    static const Pair kKeys[] = {
        {XK_BackSpace, VK_BACK},  {XK_Tab, VK_TAB},         {XK_ISO_Left_Tab, VK_TAB}, {XK_Return, VK_RETURN},
        {XK_KP_Enter, VK_RETURN}, {XK_Escape, VK_ESCAPE},   {XK_space, VK_SPACE},      {XK_Prior, VK_PRIOR},
        {XK_Next, VK_NEXT},       {XK_End, VK_END},         {XK_Home, VK_HOME},        {XK_Left, VK_LEFT},
        {XK_Up, VK_UP},           {XK_Right, VK_RIGHT},     {XK_Down, VK_DOWN},        {XK_Insert, VK_INSERT},
        {XK_Delete, VK_DELETE},   {XK_KP_Prior, VK_PRIOR},  {XK_KP_Next, VK_NEXT},     {XK_KP_End, VK_END},
        {XK_KP_Home, VK_HOME},    {XK_KP_Left, VK_LEFT},    {XK_KP_Up, VK_UP},         {XK_KP_Right, VK_RIGHT},
        {XK_KP_Down, VK_DOWN},    {XK_KP_Insert, VK_INSERT}, {XK_KP_Delete, VK_DELETE}, {XK_Shift_L, VK_SHIFT},
        {XK_Shift_R, VK_SHIFT},   {XK_Control_L, VK_CONTROL}, {XK_Control_R, VK_CONTROL}, {XK_Alt_L, VK_MENU},
        {XK_Alt_R, VK_MENU},      {XK_Meta_L, VK_MENU},     {XK_Meta_R, VK_MENU},      {XK_KP_Multiply, 0x6A},
        {XK_KP_Add, 0x6B},        {XK_KP_Subtract, 0x6D},   {XK_KP_Decimal, 0x6E},     {XK_KP_Divide, 0x6F},
        {XK_semicolon, 0xBA},     {XK_equal, 0xBB},         {XK_comma, 0xBC},          {XK_minus, 0xBD},
        {XK_period, 0xBE},        {XK_slash, 0xBF},         {XK_grave, 0xC0},          {XK_bracketleft, 0xDB},
        {XK_backslash, 0xDC},     {XK_bracketright, 0xDD},  {XK_apostrophe, 0xDE},     {XK_Pause, 0x13},
        {XK_Caps_Lock, 0x14},     {XK_Print, 0x2C},
    };
    for (const Pair& p : kKeys)
        if (p.keysym == k) return p.vk;
    return 0;
}

namespace {

// Appends nothing for a value of 0x110000 or more. Two-byte example: 0xE9 gives 0xC0 | 3 = 0xC3,
// then 0x80 | 0x29 = 0xA9.
void AppendUtf8(std::string& out, unsigned long c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One byte of ISO 8859-2 (the Latin-2 keysyms are 0x100 above it) as UTF-8.
std::string Latin2(unsigned char byte) {
    // The converter is opened and closed on each call, so no state is shared between calls. A
    // failed open gives an empty string.
    iconv_t cd = iconv_open("UTF-8", "ISO-8859-2");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* ip = in;
    char* op = out;
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    const bool ok = iconv(cd, &ip, &inLeft, &op, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    // op has moved past the bytes written, so op - out is the length: byte 0xA1 becomes C4 84, two
    // bytes.
    return ok ? std::string(out, static_cast<size_t>(op - out)) : std::string();
}

}  // namespace

std::string TextOfKeysym(unsigned long k) {
    std::string out;
    if ((k >= 0x20 && k <= 0x7E) || (k >= 0xA0 && k <= 0xFF)) {
        AppendUtf8(out, k);  // Latin-1 keysyms are their own code points
    } else if (k >= 0x1A1 && k <= 0x1FF) {
        out = Latin2(static_cast<unsigned char>(k & 0xFF));
    } else if (k >= 0x1000100 && k <= 0x110FFFF) {
        // Unicode keysyms carry the code point above an offset of 0x1000000: 0x10020AC gives
        // 0x20AC, the euro sign, written as E2 82 AC.
        AppendUtf8(out, k - 0x1000000);
    } else if (k >= XK_KP_0 && k <= XK_KP_9) {
        AppendUtf8(out, '0' + (k - XK_KP_0));
    } else if (k == XK_KP_Decimal) {
        out.assign(1, '.');
    } else if (k == XK_KP_Add || k == XK_KP_Subtract || k == XK_KP_Multiply || k == XK_KP_Divide) {
        out.assign(1, k == XK_KP_Add ? '+' : k == XK_KP_Subtract ? '-' : k == XK_KP_Multiply ? '*' : '/');
    }
    return out;
}

}  // namespace plat::x11
