// The play state's types: what main keeps for the run and hands to the play
// screen on every pass.
#pragma once

#include <cstdint>

// Operands are signed 16-bit values that wrap; the results of add and
// subtract wrap with them.
typedef int16_t operand;

// Operation codes, in the order a left click in the column steps through them.
enum { OPADD = 1, OPSUB = 2, OPMUL = 3, OPDIV = 4 };
