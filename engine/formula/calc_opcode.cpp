/*
 * Answers questions about opcodes from one constant table indexed by the opcode's number. Lookups
 * go through row, which bounds the index, so an unexpected number is described as UNKNOWN instead
 * of reading past the table.
 */
#include "engine/formula/calc_opcode.h"

namespace KVOLAP {

namespace {

struct opcode_row {
  const char* mnemonic;
  int extra;
  int pushes;
  int pops;
};

// Rows must stand in the order of CalcOp, and a new opcode needs its row at the same place. A
// missing row would still compile, but would shift the later ones and leave a null mnemonic in the
// last. The numbers are extra words, pushes and pops; pops are net, so ADD, which replaces two
// cells by one, has 0 and 1.
constexpr opcode_row kOpcodes[kOpcodeCount] = {
    {"NOP", 0, 0, 0},     {"PUSHP", 0, 1, 0},   {"PUSHPVAL", 0, 1, 0}, {"PUSHC", 1, 1, 0},
    {"SWAP", 0, 0, 0},    {"PUSHR", 0, 1, 0},   {"POPR", 0, 0, 1},     {"NEG", 0, 0, 0},
    {"ADD", 0, 0, 1},     {"SUB", 0, 0, 1},     {"MUL", 0, 0, 1},      {"DIV", 0, 0, 1},
    {"DIVI", 0, 0, 1},    {"MOD", 0, 0, 1},     {"ADDP", 0, 0, 1},     {"SUBP", 0, 0, 1},
    {"MULP", 0, 0, 1},    {"DIVP", 0, 0, 1},    {"POW", 0, 0, 1},      {"CALL", 1, 1, 0},
    {"RET", 0, 0, 0},     {"EXTCALL", 1, 1, 0}, {"XOR", 0, 0, 1},      {"EQ", 0, 0, 1},
    {"LT", 0, 0, 1},      {"NOT", 0, 0, 0},     {"JMP", 0, 0, 0},      {"JNZ", 0, 0, 0},
    {"IPUSHC", 0, 1, 0},  {"INEG", 0, 0, 0},    {"IADD", 0, 0, 1},     {"ISUB", 0, 0, 1},
    {"IMUL", 0, 0, 1},    {"IDIV", 0, 0, 1},    {"IMOD", 0, 0, 1},     {"ILT", 0, 0, 1},
    {"CVTIFLT", 0, 0, 0}, {"CVTFLTI", 0, 0, 0}, {"DEREF", 0, 0, 0},    {"RAISE", 0, 1, 0},
    {"UNKNOWN", 0, 0, 0},
};

const opcode_row& row(uint32_t opcode) {
  // The last row doubles as the fallback: opcode 41 or 5000 both land on index 40.
  return kOpcodes[opcode < kOpcodeCount ? opcode : kOpcodeCount - 1];
}

}  // namespace

int opcode_length(const calc_word_t& instruction) {
  // PUSHC has one extra word and so measures 2; a walk over the code must step by this length, or
  // it would take a constant for an instruction.
  return row(instruction.ins.opcode).extra + 1;
}

calc_stack_effect opcode_stack_effect(CalcOp opcode) {
  const opcode_row& r = row(static_cast<uint32_t>(opcode));
  return {r.pushes, r.pops};
}

const char* opcode_mnemonic(CalcOp opcode) {
  return row(static_cast<uint32_t>(opcode)).mnemonic;
}

CalcOp conversion_opcode(char from, char to) {
  if (from == 'v' && to == 'i') return CalcOp::CVTFLTI;
  if (from == 'i' && to == 'v') return CalcOp::CVTIFLT;
  return CalcOp::NOP;
}

}  // namespace KVOLAP
