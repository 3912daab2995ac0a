#pragma once
// Four calls deep into code built without frame pointers (FramelessChain.cpp
// is compiled so, as an optimised build is): the stack that a signal raised
// at the end of it leaves can be walked only by the unwind tables.
#include <cstdint>

// The return address each of the four functions was called with, the
// outermost first: the first lies in the caller of RunFramelessChain, the
// others in the functions of the chain.
extern uintptr_t framelessReturns[4];

// Calls `leaf` through the four functions.
void RunFramelessChain(void (*leaf)());
