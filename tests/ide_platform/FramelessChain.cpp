#include "FramelessChain.h"

uintptr_t framelessReturns[4];

namespace {

// Each call is a real call (no inlining, no jump to the next), and each
// function notes where it returns to.
[[gnu::noinline]] void Fourth(void (*leaf)()) {
    framelessReturns[3] = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    leaf();
}

[[gnu::noinline]] void Third(void (*leaf)()) {
    framelessReturns[2] = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    Fourth(leaf);
}

[[gnu::noinline]] void Second(void (*leaf)()) {
    framelessReturns[1] = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    Third(leaf);
}

}  // namespace

[[gnu::noinline]] void RunFramelessChain(void (*leaf)()) {
    framelessReturns[0] = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    Second(leaf);
}
