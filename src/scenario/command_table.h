// The command rows of the scenario language: each row is its spellings (matched without regard to
// case, in table order), its opcode and its operands in source order, which is also their order
// in the code. Rows whose code is not one instruction of that shape name a writer. The same
// operand letters describe the encoding for the interpreter's scan mode (code_operands below).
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
//
// For a row with a writer, the letters give the code shape of its opcode when it has one (the
// writer may read other tokens, or write fixed operands); with no opcode they name the source
// operands only.
#pragma once
#include "core/types.h"

class ScenarioCompiler;
struct CommandRow;

using CommandWriter = int (*)(ScenarioCompiler& compiler, const CommandRow& row);

struct CommandRow {
  const char* spellings[7];  // up to six, the rest null
  int opcode;                // -1: the row writes no opcode of its own
  const char* operands;      // operand letters, see above
  CommandWriter writer;      // null: one instruction {opcode, operands}
};

namespace commands {

// The classic command set, in matching order.
const CommandRow* classic_rows(int* count);
// The first row with that spelling, or null (a message line).
const CommandRow* find_classic(const char* token);

// The script-mode command set, in matching order: after OrsoloScript each token is offered to it
// before the classic set, so its spellings shadow the classic rows of the same spelling.
const CommandRow* script_rows(int* count);
// The first script-mode row with that spelling, or null (the token goes on to the classic set).
const CommandRow* find_script(const char* token);

// Code bytes an operand letter occupies when fixed in size; -1 for the kinds whose size depends on
// the kind byte (v, f, S) or on a count (C); 0 for o and x.
int operand_size(char letter);

// The operand letters of the instruction an opcode begins, as its bytes stand in the code: those
// of the first row that writes it (the classic rows first, then the script-mode rows, which add
// the picture forms 0x82 and 0x83), without the source-only letters o and x. Besides the keyword
// rows this knows the end marker 0x01, the message lines 0xE6 to 0xE9, the run-time alias 0x3F
// and the twin 0xB4 of the choice instruction. Null for a byte that begins no instruction.
const char* code_operands(u8 opcode);

// Bytes taken by the operands that stand behind an opcode, read from code[0..size): -1 when the
// opcode begins no instruction or its operands run past size. Kind bytes decide the sizes of
// v (3 for '=' and '>', else 5), S (3 for 'C', else 5), and f, c, p are always 3.
i32 operand_bytes(u8 opcode, const u8* code, u32 size);

}  // namespace commands
