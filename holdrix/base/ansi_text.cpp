// AnsiToUtf8, Utf8ToAnsi
#include "holdrix/base/ansi_text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// One skipped input character, a blank before it when others precede it.
void AppendSkipped(std::string* skipped, const char* character, std::size_t size) {
    if (!skipped->empty()) skipped->push_back(' ');
    skipped->append(character, size);
}

// Converts with iconv; an input byte that cannot be read, or a character the target cannot
// hold, becomes '?' so that a text always comes back. `skipped`, when given, receives each
// input character that became '?' (as it stood in the input, a blank between two).
std::string Convert(const std::string& text, const char* to, const char* from, std::string* skipped = nullptr) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    std::string out;
    out.reserve(text.size() * 2 + 4);
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* o = buffer;
        std::size_t oLeft = sizeof buffer;
        std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer, o - buffer);
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: skip one input character and stand a '?' in its place.
            out += '?';
            if (errno == EILSEQ && std::strcmp(from, "UTF-8") == 0) {
                // Skip the whole UTF-8 sequence, not just its first byte.
                unsigned char c = static_cast<unsigned char>(*in);
                std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
                std::size_t step = 1;
                while (step < n && step < inLeft && (static_cast<unsigned char>(in[step]) & 0xC0) == 0x80) ++step;
                if (skipped) AppendSkipped(skipped, in, step);
                in += step;
                inLeft -= step;
            } else {
                if (skipped) AppendSkipped(skipped, in, 1);
                ++in;
                --inLeft;
            }
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string AnsiToUtf8(const std::string& text) { return Convert(text, "UTF-8", "CP1250"); }
std::string Utf8ToAnsi(const std::string& text) { return Convert(text, "CP1250", "UTF-8"); }

bool Utf8ToAnsiExact(const std::string& text, std::string* out, std::string* unheld) {
    std::string skipped;
    std::string converted = Convert(text, "CP1250", "UTF-8", &skipped);
    if (unheld) *unheld = skipped;
    if (!skipped.empty()) return false;
    if (out) *out = std::move(converted);
    return true;
}
