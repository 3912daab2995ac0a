// Checks shared by the samples: a failing runtime call ends the program, a
// wrong value is counted (and the first ten are shown).
#pragma once

#include <cuda_runtime.h>
#include <stdio.h>
#include <stdlib.h>

#define CHECK(call)                                                                 \
    do {                                                                            \
        cudaError_t error_ = (call);                                                \
        if (error_ != cudaSuccess) {                                                \
            fprintf(stderr, "line %d: %s\n", __LINE__, cudaGetErrorString(error_)); \
            exit(1);                                                                \
        }                                                                           \
    } while (0)

static int failures = 0;

static inline void expect(bool ok, const char* what, int index = -1) {
    if (!ok && failures++ < 10)
        fprintf(stderr, "wrong %s at %d\n", what, index);
}

// Prints the verdict and gives the exit status.
static inline int verdict(const char* sample) {
    printf("%s: %s\n", sample, failures == 0 ? "ok" : "FAILED");
    return failures == 0 ? 0 : 1;
}
