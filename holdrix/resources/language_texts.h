// The texts of one language: its string table and its four menus (105, 103, 172, 104).
//   EnglishTexts / HungarianTexts
#pragma once

#include "platform/ui/resource_table.h"

struct LANGUAGE_TEXTS {
    const plat::RES_STRING* strings;
    int stringCount;
    const plat::RES_MENU* menus;
    int menuCount;
};

const LANGUAGE_TEXTS& EnglishTexts();
const LANGUAGE_TEXTS& HungarianTexts();
