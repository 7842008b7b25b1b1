// The '&' marks of menu and dialog texts.
//   SplitMnemonic, MnemonicKey
#include "platform/ui/mnemonic.h"

namespace plat {

// Each '&' that has a character after it is dropped and that character is copied without being
// read as a mark itself: "a&&b&cd" gives "a&bcd" with offset 3.
std::string SplitMnemonic(const std::string& text, int* underline) {
    std::string shown;
    int mark = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            // Taken before the letter is appended, so the size is that letter's own offset; later
            // marks are removed but do not move it.
            if (text[i] != '&' && mark < 0) mark = static_cast<int>(shown.size());
        }
        shown += text[i];
    }
    if (underline) *underline = mark;
    return shown;
}

int MnemonicKey(const std::string& text) {
    int underline = -1;
    const std::string shown = SplitMnemonic(text, &underline);
    // Must come before the indexing below, since -1 would turn into a huge offset.
    if (underline < 0) return 0;
    const unsigned char c = static_cast<unsigned char>(shown[static_cast<size_t>(underline)]);
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    return 0;
}

}  // namespace plat
