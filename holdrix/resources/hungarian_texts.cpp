// The Hungarian string table and menus (lang_2).
#define PICK(en, hu) hu
#define TEXTS_FUNCTION HungarianTexts
#include "holdrix/resources/language_texts.inc"
