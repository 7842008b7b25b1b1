// The collation of the record lists: patient names, IDs and date texts, as stored in the
// recordings (Windows-1250), in the order Hungarian readers expect.
//   CollationWeight   the weight of one stored byte (0 for the terminator)
//   CompareCollated   <0, 0, >0 as a sorts before, with or after b
//   CollatedPrefix    true when `text` begins with `prefix` in the collation
// The letters A-Z are folded to a-z; every other byte weighs its value x 64; the Hungarian
// accented vowels sit just behind their base letter (á = a + 1; ó, ö, ő = o + 1, 2, 3; ...).
// Texts are compared by their base letters (weight / 64) first and by the full weights only
// when those are equal. So "ABEL" equals "abel", Abel < Ábel < Acél, Ot < Öt < Őt, and a text
// sorts before every longer text that begins with it; letters such as Š, Ž and Č weigh more
// than 'z'. The type-ahead prefix compares full weights (an accent is a letter of its own).
#pragma once

int CollationWeight(unsigned char byte);
int CompareCollated(const char* a, const char* b);
bool CollatedPrefix(const char* text, const char* prefix);
