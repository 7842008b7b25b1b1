// The station's code lists as text ("ih_codes\codes.txt", Windows-1250), from which
// "codes.v01" is built. One entry a line with all its fields:
//   # a remark (blank lines are skipped, too)
//   [9 ICDC]                                   opens list 9; lists come in order 0..20, each once
//   I20 | 0 | 2 | 1 | 1 | Angina pectoris      code | line kind | indent | listed | first page | description
// Blanks around the fields are dropped; the description is the rest of the line.
//   ParseCodeListText   the text -> the lists (the head's reserved word 0)
#pragma once

#include <string>

#include "holdrix/recordings/code_lists.h"

// false with "line N: reason" when the text is not a whole, well-formed set of 21 lists.
bool ParseCodeListText(const std::string& text, CODE_LISTS* lists, std::string* error);
