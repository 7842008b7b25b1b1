// The '&' marks of menu and dialog texts: "&x" underlines the letter x, "&&" stands for a
// plain '&'.
//   SplitMnemonic     the text as shown and the byte offset of its underlined letter
//   MnemonicKey       the upper-case ASCII letter or digit a text's mark names (0: none)
#pragma once

#include <string>

namespace plat {

// The text without its marks; `underline` (when given) receives the offset in the result of
// the first marked letter, -1 when there is none. A lone '&' at the end stays.
std::string SplitMnemonic(const std::string& text, int* underline);
int MnemonicKey(const std::string& text);

}  // namespace plat
