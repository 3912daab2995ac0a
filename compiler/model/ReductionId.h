#pragma once
// The four reductions of formulas (SUM, MULT, MIN, MAX), shared by the
// formula model and the code generators' reduction clauses and calls.
#include <cstdint>

enum ReductionId : int32_t { kReductionSum = 0, kReductionMult = 1, kReductionMin = 2, kReductionMax = 3 };
