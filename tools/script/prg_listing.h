// The text listing of a script program that hx-script builds from and dumps to.
//   BuildPrgFromListing   a new program's header, an empty 50 x 100 grid, then the listing
//   PrgListing            the listing of a program (header displays as comments)
//
// One statement a line; '#' starts a comment; tokens are separated by blanks, and a token in
// double quotes may hold blanks ("" is empty; \" and \\ inside).
//   stamp N          the header's creation stamp (else a new one is made)
//   counter N        the header's instruction counter (else the largest instruction number)
//   int NAME COUNT   the next user integer slot; double NAME COUNT the next user double slot
//                    ("-" and 0 leave the slot free)
//   start ROW COL    the start cell
//   cell ROW COL TYPE [main DC DR] [second DC DR] [num N] [op N] [rel N] [title L1 L2]
//        [SLOT OPERAND]...
//     SLOT: A B C (operands) or iA iB iC (their element indexes);
//     OPERAND: int:NAME double:NAME sys:NAME def:NAME out:NAME const:N, or
//     raw:PRESENT,TYPE,KIND,INDEX for a slot the named forms can't give.
// A listed cell is present; the used columns and rows follow from the listed cells.
#pragma once

#include <string>

#include "holdrix/script/prg_program.h"

// False with `error` ("line N: ...") when the listing can't be read.
bool BuildPrgFromListing(const std::string& text, PRG_PROGRAM* program, std::string* error);
std::string PrgListing(const PRG_PROGRAM& program, const std::string& name);
