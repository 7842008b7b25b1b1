// The English string table and menus (the program's own, and lang_1 / lang_3).
#define PICK(en, hu) en
#define TEXTS_FUNCTION EnglishTexts
#include "holdrix/resources/language_texts.inc"
