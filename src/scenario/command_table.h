// The command rows of the scenario language: each row is its spellings (matched without regard to
// case, in table order), its opcode and its operands in source order, which is also their order
// in the code. Rows whose code is not one instruction of that shape name a writer. The same
// operand letters describe the encoding for the interpreter's scan mode.
//
// Operand letters (bytes in the code):
//   b u8   w u16   d u32          number token (parse_int rules; the low bits)
//   t text   i text(image)   s text(sound)          u32 pool index
//   v value        '=' / '>' + u16 flag, or '@' + u32
//   f flag value   as v, but the token must name a local or system flag
//   c compare flag '=', '>', 'A', 'B' + u16
//   p pair flag    '=' / '>' + u16 (flag-to-flag operands)
//   S string       'C' + u16 variable, or 'D' + text
//   V string variable  bare u16
//   L target       u32 code offset (a label name in the source)
//   o operator     no bytes: the comparison operator token; the opcode is the row's + its index,
//                  and the operands before it are written behind the opcode
//   x discard      a number token read and not written
//   C choice list  u8 count, then that many texts: the tokens up to "end"
#pragma once
#include "core/types.h"

class Scenario;
struct CommandRow;

using CommandWriter = int (*)(Scenario& scenario, const CommandRow& row);

struct CommandRow {
  const char* spellings[6];  // up to five, the rest null
  int opcode;                // -1: the row writes no opcode of its own
  const char* operands;      // operand letters, see above
  CommandWriter writer;      // null: one instruction {opcode, operands}
};

namespace commands {

// The classic command set, in matching order.
const CommandRow* classic_rows(int* count);
// The first row with that spelling, or null (a message line).
const CommandRow* find_classic(const char* token);

// Code bytes an operand letter occupies when fixed in size; -1 for the kinds whose size depends on
// the kind byte (v, f, S) or on a count (C); 0 for o and x.
int operand_size(char letter);

}  // namespace commands
