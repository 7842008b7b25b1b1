// A language library: exports its string table and menus as a resource table. Built as
// lang_1.so (English), lang_2.so (Hungarian) and lang_3.so (English) with
// HOLDRIX_LANG_TEXTS naming the texts function.
#include "holdrix/resources/language_texts.h"

extern "C" __attribute__((visibility("default"))) const plat::RES_TABLE* HoldrixResourceTable() {
    static const plat::RES_TABLE table = [] {
        const LANGUAGE_TEXTS& texts = HOLDRIX_LANG_TEXTS();
        plat::RES_TABLE t{};
        t.strings = texts.strings;
        t.stringCount = texts.stringCount;
        t.menus = texts.menus;
        t.menuCount = texts.menuCount;
        return t;
    }();
    return &table;
}
