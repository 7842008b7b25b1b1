// Reading and writing the program listing.
//   BuildPrgFromListing, PrgListing
#include "tools/script/prg_listing.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "holdrix/script/prg_environment.h"

namespace {

// Turns a listing into a program and a program back into a listing, one statement per line.
// Building starts from an empty program, splits each line into tokens and applies the statements
// in order, so a variable must be declared before a cell names it. Dumping writes the variables
// and then the grid, leaving out cell fields that are zero. Both directions share the slot names,
// the prefix table and the operand parser, which the dump uses to check a name before writing it.
// The display settings go out only as # comments, which building skips.
const char* const kSlotNames[kPrgOperandSlots] = {"A", "B", "C", "iA", "iB", "iC"};

// Ties the word before an operand's colon to the kind and data type bytes stored in the slot.
// ParseOperand reads the table from word to bytes and OperandText from bytes to word, so a new row
// serves both. A slot whose kind and type pair has no row here can only be written as raw.
struct KIND_PREFIX {
    const char* prefix;
    std::uint8_t kind;
    std::uint8_t dataType;
};
const KIND_PREFIX kPrefixes[] = {
    {"int", kPrgUserInt, kPrgTypeInt},   {"double", kPrgUserDouble, kPrgTypeDouble},
    {"sys", kPrgSystem, kPrgTypeInt},    {"def", kPrgDefines, kPrgTypeInt},
    {"out", kPrgOutputs, kPrgTypeInt},
};

// Splits one line into tokens and appends them to the vector. Quotes are special only at the start
// of a token: ab"c stays one token with the quote in it, while "a b"c gives the two tokens a b and
// c. An empty pair of quotes gives an empty token, which is how a blank title line is passed. A
// blank or comment line gives no tokens and still succeeds.
bool Tokenize(const std::string& line, std::vector<std::string>* tokens, std::string* error) {
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // The carriage return counts as a blank because getline leaves it at the end of a line
        // that ends in CR LF; it would otherwise stick to the last token and make a number there
        // fail.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Tested only between tokens, so the # in a#b belongs to the word; a token that begins
        // with # must be quoted.
        if (c == '#') break;
        std::string token;
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    token += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    ++i;
                    closed = true;
                    break;
                } else {
                    token += line[i++];
                }
            }
            if (!closed) {
                *error = "a quoted text is not closed";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') token += line[i++];
        }
        tokens->push_back(token);
    }
    return true;
}

// The inverse of Tokenize for one token. Empty text has to be quoted, or the token would vanish
// and the values after it would move up one place; a # is quoted because it could otherwise start
// a comment.
std::string Quote(const std::string& text) {
    if (!text.empty() && text.find_first_of(" \t\"\\#") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Accepts a decimal token only when it is used up to its end and lies within low and high, both
// included. The bounds must themselves fit 32 bits, since the result is narrowed after the test.
// The value is left untouched on failure.
bool Number(const std::string& token, long long low, long long high, std::int32_t* value) {
    if (token.empty()) return false;
    char* end = nullptr;
    // strtoll reports overflow through errno but does not reset it on success, so an old error
    // would make a good number fail.
    errno = 0;
    const long long v = std::strtoll(token.c_str(), &end, 10);
    if (*end || errno || v < low || v > high) return false;
    *value = static_cast<std::int32_t>(v);
    return true;
}

// Reads a fixed-size character field that may be filled to its last byte without a terminating
// zero; strnlen stops at the field's size.
std::string Text(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// Gives the index of the first slot in use with this name, or -1. Names are not checked for
// duplicates when they are added, so a second slot of the same name can't be reached through its
// name, only through a raw operand.
int FindVariable(const std::vector<CS_VAR_ENTRY_TYPE>& table, const std::string& name) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].inUse && Text(table[i].name, sizeof table[i].name) == name) return static_cast<int>(i);
    return -1;
}

// Walks the names of a fixed kind until PrgFixedVarName gives null, which is what ends the loop
// for an unknown name.
int FindFixed(int kind, const std::string& name) {
    for (int i = 0;; ++i) {
        const char* n = PrgFixedVarName(kind, i);
        if (!n) return -1;
        if (name == n) return i;
    }
}

// Fills a slot from PREFIX:REST, split at the first colon, so a variable name may contain colons
// itself. User variables are looked up in the tables as filled so far; a name declared further
// down the listing is an error. The slot is reset first, and on failure it may hold part of the
// operand.
bool ParseOperand(const PRG_PROGRAM& p, const std::string& token, CS_OPERAND* o, std::string* error) {
    const std::size_t colon = token.find(':');
    if (colon == std::string::npos) {
        *error = "operand \"" + token + "\" has no kind (int:, double:, sys:, def:, out:, const:, raw:)";
        return false;
    }
    const std::string prefix = token.substr(0, colon), rest = token.substr(colon + 1);
    *o = CS_OPERAND{};
    if (prefix == "const") {
        o->present = 1;
        o->dataType = kPrgTypeConst;
        if (!Number(rest, INT32_MIN, INT32_MAX, &o->index)) {
            *error = "constant \"" + rest + "\" is no 32-bit integer";
            return false;
        }
        return true;
    }
    if (prefix == "raw") {
        std::int32_t v[4];
        std::stringstream in(rest);
        std::string part;
        // The first three parts are stored as bytes and so must be 0 to 255, while the index may
        // be any 32-bit number. For example, raw:1,0,0,-5 sets present to 1, type and kind to 0
        // and the index to -5.
        for (int i = 0; i < 4; ++i)
            if (!std::getline(in, part, ',') || !Number(part, i < 3 ? 0 : INT32_MIN, i < 3 ? 255 : INT32_MAX, &v[i])) {
                *error = "raw operand \"" + rest + "\" is not PRESENT,TYPE,KIND,INDEX";
                return false;
            }
        o->present = static_cast<std::uint8_t>(v[0]);
        o->dataType = static_cast<std::uint8_t>(v[1]);
        o->kind = static_cast<std::uint8_t>(v[2]);
        o->index = v[3];
        return true;
    }
    for (const KIND_PREFIX& k : kPrefixes) {
        if (prefix != k.prefix) continue;
        int index = -1;
        if (k.kind == kPrgUserInt) index = FindVariable(p.intVars, rest);
        else if (k.kind == kPrgUserDouble) index = FindVariable(p.doubleVars, rest);
        else index = FindFixed(k.kind, rest);
        if (index < 0) {
            *error = "no " + prefix + " variable \"" + rest + "\"";
            return false;
        }
        o->present = 1;
        o->dataType = k.dataType;
        o->kind = k.kind;
        o->index = index;
        return true;
    }
    *error = "operand kind \"" + prefix + "\" is unknown";
    return false;
}

bool SameOperand(const CS_OPERAND& a, const CS_OPERAND& b) {
    return a.present == b.present && a.dataType == b.dataType && a.kind == b.kind && a.index == b.index;
}

// The named form of a slot when it gives the slot back exactly, else the raw form.
std::string OperandText(const PRG_PROGRAM& p, const CS_OPERAND& o) {
    // Stays empty when no name fits: an unknown kind and type pair, a free variable slot or a
    // present byte other than 1. The raw form is then written.
    std::string named;
    if (o.present == 1 && o.dataType == kPrgTypeConst && o.kind == 0) {
        named = "const:" + std::to_string(o.index);
    } else if (o.present == 1) {
        for (const KIND_PREFIX& k : kPrefixes) {
            if (k.kind != o.kind || k.dataType != o.dataType) continue;
            const CS_VAR_ENTRY_TYPE* e = nullptr;
            if (k.kind == kPrgUserInt && o.index >= 0 && o.index < static_cast<int>(p.intVars.size()))
                e = &p.intVars[o.index];
            if (k.kind == kPrgUserDouble && o.index >= 0 && o.index < static_cast<int>(p.doubleVars.size()))
                e = &p.doubleVars[o.index];
            if (e && e->inUse) named = std::string(k.prefix) + ":" + Text(e->name, sizeof e->name);
            if (!e && PrgFixedVarName(k.kind, o.index))
                named = std::string(k.prefix) + ":" + PrgFixedVarName(k.kind, o.index);
        }
    }
    if (!named.empty()) {
        // The name is parsed again and kept only if it leads to the same four values. With two int
        // variables called n in slots 0 and 2, an operand on slot 2 would read back as slot 0, so
        // it is written raw with index 2. A name with a space also goes raw, as the operand is
        // written without quotes.
        CS_OPERAND back;
        std::string ignored;
        if (named.find(' ') == std::string::npos && ParseOperand(p, named, &back, &ignored) && SameOperand(back, o))
            return named;
    }
    return "raw:" + std::to_string(o.present) + "," + std::to_string(o.dataType) + "," + std::to_string(o.kind) +
           "," + std::to_string(o.index);
}

// Fills the next slot of a table from WORD NAME COUNT. Operands store a variable's slot index, so
// the order of the lines decides what those indexes mean.
bool AddVariable(std::vector<CS_VAR_ENTRY_TYPE>& table, std::size_t* next, const std::vector<std::string>& t,
                 std::string* error) {
    if (t.size() != 3) {
        *error = t[0] + " takes NAME COUNT";
        return false;
    }
    if (*next >= table.size()) {
        *error = "more than " + std::to_string(table.size()) + " " + t[0] + " variables";
        return false;
    }
    std::int32_t count;
    if (!Number(t[2], 0, kPrgMaxVarCount, &count)) {
        *error = "count \"" + t[2] + "\" is outside 0 .. 200000";
        return false;
    }
    // The slot is used up before the free-slot test, so a "- 0" line leaves a gap and the
    // following variables keep their indexes.
    CS_VAR_ENTRY_TYPE& e = table[(*next)++];
    if (t[1] == "-" && count == 0) return true;  // a free slot
    if (t[1].empty() || t[1].size() >= sizeof e.name || count == 0) {
        *error = "a variable needs a name of 1 to 20 characters and a count of 1 or more";
        return false;
    }
    e.inUse = 1;
    e.count = static_cast<std::uint32_t>(count);
    // No terminator is copied: the name is shorter than the field, and BuildPrgFromListing has
    // zeroed the entry.
    std::memcpy(e.name, t[1].data(), t[1].size());
    return true;
}

// Builds the cell in a local copy and stores it only when the whole line is good. The fields after
// TYPE may come in any order, and those not given stay zero. A second line for the same place
// replaces the first cell.
bool ParseCell(PRG_PROGRAM& p, const std::vector<std::string>& t, int* row, int* column, std::string* error) {
    std::int32_t r, c, type;
    if (t.size() < 4 || !Number(t[1], 0, p.header.rows - 1, &r) || !Number(t[2], 0, p.header.columns - 1, &c) ||
        !Number(t[3], 0, INT32_MAX, &type)) {
        *error = "cell takes ROW COL TYPE inside the " + std::to_string(p.header.columns) + " x " +
                 std::to_string(p.header.rows) + " grid";
        return false;
    }
    CS_PRG_INSTRUCTION cell{};
    cell.type = static_cast<std::uint32_t>(type);
    cell.present = 1;
    for (std::size_t i = 4; i < t.size();) {
        const std::string& key = t[i];
        // Checks that n values follow the key at i. In "cell 0 0 5 main 1" the key is token 4 of
        // 6, so need(2) tests 6 < 6 and refuses the line.
        auto need = [&](std::size_t n) {
            if (i + n < t.size()) return true;
            *error = key + " takes " + std::to_string(n) + " value(s)";
            return false;
        };
        auto number = [&](std::size_t at, long long low, long long high, std::int32_t* v) {
            if (Number(t[at], low, high, v)) return true;
            *error = key + " value \"" + t[at] + "\" is out of range";
            return false;
        };
        if (key == "main" || key == "second") {
            if (!need(2)) return false;
            // The column step comes before the row step here, the reverse of the ROW COL order at
            // the start of the line; PrgListing writes them the same way.
            std::int32_t* dc = key == "main" ? &cell.mainColumnStep : &cell.secondColumnStep;
            std::int32_t* dr = key == "main" ? &cell.mainRowStep : &cell.secondRowStep;
            if (!number(i + 1, INT32_MIN, INT32_MAX, dc) || !number(i + 2, INT32_MIN, INT32_MAX, dr)) return false;
            i += 3;
        } else if (key == "num" || key == "op" || key == "rel") {
            if (!need(1)) return false;
            std::int32_t v;
            if (!number(i + 1, key == "num" ? INT32_MIN : 0, key == "num" ? INT32_MAX : 255, &v)) return false;
            if (key == "num") cell.number = v;
            else if (key == "op") cell.op = static_cast<std::uint8_t>(v);
            else cell.relation = static_cast<std::uint8_t>(v);
            i += 2;
        } else if (key == "title") {
            if (!need(2)) return false;
            for (int l = 0; l < 2; ++l) {
                const std::string& text = t[i + 1 + l];
                if (text.size() >= kPrgTitleSize) {
                    *error = "title line \"" + text + "\" is longer than 10 characters";
                    return false;
                }
                std::memcpy(cell.title[l], text.data(), text.size());
            }
            i += 3;
        } else {
            const auto* slot = std::find_if(std::begin(kSlotNames), std::end(kSlotNames),
                                            [&](const char* n) { return key == n; });
            if (slot == std::end(kSlotNames)) {
                *error = "\"" + key + "\" is no cell field (main second num op rel title A B C iA iB iC)";
                return false;
            }
            if (!need(1) || !ParseOperand(p, t[i + 1], &cell.operand[slot - std::begin(kSlotNames)], error))
                return false;
            i += 2;
        }
    }
    *row = r;
    *column = c;
    p.grid[static_cast<std::size_t>(r) * p.rowLength + c] = cell;
    return true;
}

std::string Texts(const char (*fields)[9], int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        if (i) out += ' ';
        out += Quote(Text(fields[i], 9));
    }
    return out;
}

std::string Names(const char (*fields)[6]) { return Quote(Text(fields[0], 6)) + " " + Quote(Text(fields[1], 6)); }

// Each line written here must begin with #, since the listing is read back by Tokenize. These
// values are for the reader: editing them has no effect on a program built from the listing.
void HeaderComments(std::ostringstream& out, const PRG_HEADER_TYPE& h, const std::string& name) {
    char line[512];
    std::snprintf(line, sizeof line,
                  "# program %s: version %d, grid %d x %d, used %d x %d, %d integer and %d double slots\n",
                  name.c_str(), h.version, h.columns, h.rows, h.usedColumns, h.usedRows, h.intSlots, h.doubleSlots);
    out << line;
    std::snprintf(line, sizeof line,
                  "# scatter display: autorange %d, maximum %d, X units %d of %d pixels from %d to %d, "
                  "Y units %d of %d pixels from %d to %d, regression %d\n",
                  h.scatterAutorange, h.scatterMax, h.scatterXUnits, h.scatterXPixels, h.scatterXOrigin, h.scatterXMax,
                  h.scatterYUnits, h.scatterYPixels, h.scatterYOrigin, h.scatterYMax, h.scatterRegression);
    out << line << "#   texts " << Texts(h.scatterTexts, 5) << ", values " << Names(h.scatterValueNames) << "\n";
    for (int b = 0; b < 2; ++b) {
        const PRG_BAR_DISPLAY& bar = h.bar[b];
        std::snprintf(line, sizeof line,
                      "# bar display %c: X units %d from %d, unit %d, grid %d, autoscale %d, Y maximum %d, "
                      "Y origin %d\n",
                      'A' + b, bar.xUnits, bar.xOrigin, bar.xUnitValue, bar.xGridStep, bar.autoscale, bar.yMax,
                      bar.yOrigin);
        out << line << "#   texts " << Texts(bar.texts, 5) << ", values " << Names(bar.valueNames) << "\n";
    }
    for (int c = 0; c < 3; ++c) {
        std::snprintf(line, sizeof line, "# trend display %c: name %s, dimension %s, autoscale %d, Y maximum %d, Y origin %d\n",
                      "RGB"[c], Quote(Text(h.trendNames[c], 9)).c_str(), Quote(Text(h.trendDims[c], 9)).c_str(),
                      h.trendAutoscale[c], h.trendYMax[c], h.trendYOrigin[c]);
        out << line;
    }
}

// Writes the table up to its last used slot. Free slots before it are kept as "- 0" lines so that
// later indexes survive: with slots 0 and 2 in use, the second of three lines is the free one.
void VariableLines(std::ostringstream& out, const char* word, const std::vector<CS_VAR_ENTRY_TYPE>& table) {
    std::size_t last = 0;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].inUse) last = i + 1;
    for (std::size_t i = 0; i < last; ++i) {
        const CS_VAR_ENTRY_TYPE& e = table[i];
        if (e.inUse) out << word << " " << Quote(Text(e.name, sizeof e.name)) << " " << e.count << "\n";
        else out << word << " - 0\n";
    }
}

}  // namespace

// Replaces whatever the program held. Reading stops at the first bad line, whose number, counted
// from 1 with blank and comment lines included, opens the error text; the program is then left
// partly filled and should not be used.
bool BuildPrgFromListing(const std::string& text, PRG_PROGRAM* program, std::string* error) {
    PRG_PROGRAM& p = *program;
    p = PRG_PROGRAM{};
    p.header = NewPrgHeader(0);
    p.rwBuff.assign(kPrgRwBuffSize, 0);
    p.intVars.assign(p.header.intSlots, CS_VAR_ENTRY_TYPE{});
    p.doubleVars.assign(p.header.doubleSlots, CS_VAR_ENTRY_TYPE{});
    p.grid.assign(static_cast<std::size_t>(p.header.columns) * p.header.rows, CS_PRG_INSTRUCTION{});
    // Cells are addressed as row * rowLength + column, so this has to agree with the width the
    // grid was just given.
    p.rowLength = p.header.columns;
    bool stampGiven = false, counterGiven = false;
    std::size_t nextInt = 0, nextDouble = 0;
    int usedColumns = 0, usedRows = 0;
    std::int32_t largestNumber = 0;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::vector<std::string> t;
        std::string fault;
        bool ok = Tokenize(line, &t, &fault);
        if (ok && !t.empty()) {
            const std::string& word = t[0];
            if (word == "stamp" || word == "counter") {
                std::int32_t v;
                ok = t.size() == 2 && Number(t[1], INT32_MIN, INT32_MAX, &v);
                if (!ok) fault = word + " takes one 32-bit number";
                else if (word == "stamp") p.header.creationStamp = v, stampGiven = true;
                else p.header.instructionCounter = v, counterGiven = true;
            } else if (word == "int") {
                ok = AddVariable(p.intVars, &nextInt, t, &fault);
            } else if (word == "double") {
                ok = AddVariable(p.doubleVars, &nextDouble, t, &fault);
            } else if (word == "start") {
                ok = t.size() == 3 && Number(t[1], 0, p.header.rows - 1, &p.header.startRow) &&
                     Number(t[2], 0, p.header.columns - 1, &p.header.startColumn);
                if (!ok) fault = "start takes ROW COL inside the grid";
            } else if (word == "cell") {
                int row = 0, column = 0;
                ok = ParseCell(p, t, &row, &column, &fault);
                if (ok) {
                    // Used sizes are counts, not indexes: a single cell at row 4, column 2 gives 5
                    // used rows and 3 used columns.
                    usedRows = std::max(usedRows, row + 1);
                    usedColumns = std::max(usedColumns, column + 1);
                    largestNumber = std::max(largestNumber, p.grid[static_cast<std::size_t>(row) * p.rowLength + column].number);
                }
            } else {
                ok = false;
                fault = "\"" + word + "\" is no statement (stamp counter int double start cell)";
            }
        }
        if (!ok) {
            *error = "line " + std::to_string(number) + ": " + fault;
            return false;
        }
    }
    if (!stampGiven) p.header.creationStamp = NewPrgStamp();
    // Without a counter line the highest cell number stands in, so cells numbered 3 and 7 give 7;
    // it starts from 0, so negative numbers don't lower it.
    if (!counterGiven) p.header.instructionCounter = largestNumber;
    p.header.usedColumns = usedColumns;
    p.header.usedRows = usedRows;
    return true;
}

// Writes statements in the order BuildPrgFromListing needs, variables ahead of the cells that name
// them. Stamp and counter are written out, so a rebuilt program keeps them instead of getting new
// ones.
std::string PrgListing(const PRG_PROGRAM& p, const std::string& name) {
    std::ostringstream out;
    const PRG_HEADER_TYPE& h = p.header;
    HeaderComments(out, h, name);
    out << "stamp " << h.creationStamp << "\ncounter " << h.instructionCounter << "\n";
    VariableLines(out, "int", p.intVars);
    VariableLines(out, "double", p.doubleVars);
    out << "start " << h.startRow << " " << h.startColumn << "\n";
    for (int r = 0; r < h.rows; ++r)
        for (int c = 0; c < p.rowLength; ++c) {
            const CS_PRG_INSTRUCTION& cell = p.grid[static_cast<std::size_t>(r) * p.rowLength + c];
            if (!cell.present) continue;
            out << "cell " << r << " " << c << " " << cell.type;
            if (cell.mainColumnStep || cell.mainRowStep)
                out << " main " << cell.mainColumnStep << " " << cell.mainRowStep;
            if (cell.secondColumnStep || cell.secondRowStep)
                out << " second " << cell.secondColumnStep << " " << cell.secondRowStep;
            if (cell.number) out << " num " << cell.number;
            if (cell.op) out << " op " << int(cell.op);
            if (cell.relation) out << " rel " << int(cell.relation);
            const std::string t1 = Text(cell.title[0], kPrgTitleSize), t2 = Text(cell.title[1], kPrgTitleSize);
            if (!t1.empty() || !t2.empty()) out << " title " << Quote(t1) << " " << Quote(t2);
            for (int s = 0; s < kPrgOperandSlots; ++s) {
                const CS_OPERAND& o = cell.operand[s];
                // Only a slot that is zero throughout may be left out. One marked not present but
                // with other values set is still written, in raw form, so nothing in it is lost.
                if (!o.present && !o.dataType && !o.kind && !o.index) continue;
                out << " " << kSlotNames[s] << " " << OperandText(p, o);
            }
            out << "\n";
        }
    return out.str();
}
