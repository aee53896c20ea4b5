// The instruction set of the formula stack machine.
//
// An instruction is one 8-byte word {opcode, operand}, followed by the extra
// words its opcode needs (the double of PUSHC, the callee of CALL and
// EXTCALL); jump distances count words. The table gives each opcode its
// mnemonic, extra words and stack effect, which the code generator uses to
// size the calculator's stack.
#pragma once

#include <cstdint>

namespace KVOLAP {

class CalcCallable;

enum class CalcOp : uint32_t {
  NOP, PUSHP, PUSHPVAL, PUSHC, SWAP, PUSHR, POPR, NEG, ADD, SUB, MUL, DIV, DIVI, MOD, ADDP,
  SUBP, MULP, DIVP, POW, CALL, RET, EXTCALL, XOR, EQ, LT, NOT, JMP, JNZ, IPUSHC, INEG, IADD,
  ISUB, IMUL, IDIV, IMOD, ILT, CVTIFLT, CVTFLTI, DEREF, RAISE, UNKNOWN,
};
inline constexpr uint32_t kOpcodeCount = 41;

// Operand of JNZ: the distance and two flags. Bit 0 inverts the test; bit 1
// pops the tested value also when the jump is taken.
inline constexpr int32_t jnz_operand(int32_t distance, int flags) {
  return distance * 4 + flags;
}

union calc_word_t {
  struct {
    uint32_t opcode;
    int32_t operand;
  } ins;
  double number;                  // extra word of PUSHC
  const calc_word_t* code;        // extra word of CALL: the callee's first instruction
  CalcCallable* callable;         // extra word of EXTCALL
};
static_assert(sizeof(calc_word_t) == 8);

struct calc_stack_effect {
  int pushes;
  int pops;
};

// Words taken by the instruction (1 + its extra words); opcodes past the
// table are measured as UNKNOWN.
int opcode_length(const calc_word_t& instruction);
// Net cells pushed and popped. Pops that depend on the operand (arguments of
// CALL and EXTCALL, the test of JNZ) are not counted, so the sum is an upper
// bound on the depth. RAISE counts as the value it stands for.
calc_stack_effect opcode_stack_effect(CalcOp opcode);
const char* opcode_mnemonic(CalcOp opcode);
// CVTFLTI for 'v' to 'i', CVTIFLT for 'i' to 'v', NOP for every other pair.
CalcOp conversion_opcode(char from, char to);

}  // namespace KVOLAP
