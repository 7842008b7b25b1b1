// CollationWeight, CompareCollated, CollatedPrefix
#include "holdrix/recordings/record_collation.h"

namespace {

// The Windows-1250 accented vowels and how far behind their base letter they sort.
struct ACCENT {
    unsigned char lower, upper;
    char base;
    int step;
};
constexpr ACCENT kAccents[] = {
    {0xE1, 0xC1, 'a', 1},  // á Á
    {0xE9, 0xC9, 'e', 1},  // é É
    {0xED, 0xCD, 'i', 1},  // í Í
    {0xF3, 0xD3, 'o', 1},  // ó Ó
    {0xF6, 0xD6, 'o', 2},  // ö Ö
    {0xF5, 0xD5, 'o', 3},  // ő Ő
    {0xFA, 0xDA, 'u', 1},  // ú Ú
    {0xFC, 0xDC, 'u', 2},  // ü Ü
    {0xFB, 0xDB, 'u', 3},  // ű Ű
};

}  // namespace

int CollationWeight(unsigned char byte) {
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte - 'A' + 'a');
    for (const ACCENT& a : kAccents)
        if (byte == a.lower || byte == a.upper) return static_cast<unsigned char>(a.base) * 64 + a.step;
    return byte * 64;
}

namespace {

// One pass over both texts and their terminators; `shift` 6 compares the base letters only.
int ComparePass(const char* a, const char* b, int shift) {
    for (;; ++a, ++b) {
        const int wa = CollationWeight(static_cast<unsigned char>(*a)) >> shift;
        const int wb = CollationWeight(static_cast<unsigned char>(*b)) >> shift;
        if (wa != wb) return wa - wb;
        if (*a == 0) return 0;
    }
}

}  // namespace

// The base letters decide first and the accents only between texts of the same letters:
// a single pass by weight would put Acél before Ábel (Á outweighs A at the first place).
int CompareCollated(const char* a, const char* b) {
    if (!a) a = "";
    if (!b) b = "";
    const int letters = ComparePass(a, b, 6);
    return letters != 0 ? letters : ComparePass(a, b, 0);
}

bool CollatedPrefix(const char* text, const char* prefix) {
    if (!text) text = "";
    if (!prefix) return true;
    for (; *prefix; ++text, ++prefix)
        if (CollationWeight(static_cast<unsigned char>(*text)) != CollationWeight(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}
