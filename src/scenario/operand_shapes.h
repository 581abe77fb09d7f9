// The run-time shape of every instruction: which operand bytes follow each opcode, in the operand
// letters of command_table.h. The execution of an instruction and its scan-mode walk both decode
// through this one table, so they always consume the same bytes.
#pragma once
#include "core/types.h"

namespace shapes {

// Operand letters of the instruction with this opcode, or null for an opcode the interpreter has
// no handler for (such a byte is skipped alone). Instructions without operands give "".
// The letters are those of the command description (commands::code_operands).
const char* shape_of(u8 opcode);

// The shape this table holds for the opcode before the command rows are applied (null where it has
// none): a row that disagrees with it points at an encoding one of the two gets wrong.
const char* built_in_shape(u8 opcode);

// The letters of a command row as they appear in the code: no 'o' or 'x' (they write no bytes).
// Writes at most cap - 1 letters and a NUL; returns the count.
int code_letters(const char* row_operands, char* out, int cap);

}  // namespace shapes
