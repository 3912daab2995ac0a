// Sums 300,000 values: each block reduces its part in shared memory with a
// halving tree, the host adds the block sums and compares with its own sum.
#include <stdio.h>
#include <stdlib.h>
#include "sample_checks.h"

#define THREADS 512

__global__ void blockSums(const double* values, double* sums, int count) {
    __shared__ double partial[THREADS];
    const int i = blockIdx.x * blockDim.x + threadIdx.x;
    partial[threadIdx.x] = i < count ? values[i] : 0.0;
    for (int half = blockDim.x >> 1; half > 0; half >>= 1) {
        __syncthreads();
        if (threadIdx.x < half)
            partial[threadIdx.x] += partial[threadIdx.x + half];
    }
    if (threadIdx.x == 0)
        sums[blockIdx.x] = partial[0];
}

int main(void) {
    const int count = 300000;
    const int blocks = (count + THREADS - 1) / THREADS;
    double* values = (double*)malloc(count * sizeof(double));
    double* sums = (double*)malloc(blocks * sizeof(double));
    double expected = 0.0;
    for (int i = 0; i < count; ++i) {
        values[i] = (i % 1000) * 0.5 + 1.0;
        expected += values[i];
    }
    double *values_dev = NULL, *sums_dev = NULL;
    CHECK(cudaMalloc(&values_dev, count * sizeof(double)));
    CHECK(cudaMalloc(&sums_dev, blocks * sizeof(double)));
    CHECK(cudaMemcpy(values_dev, values, count * sizeof(double), cudaMemcpyHostToDevice));
    blockSums<<<blocks, THREADS>>>(values_dev, sums_dev, count);
    CHECK(cudaGetLastError());
    CHECK(cudaDeviceSynchronize());
    CHECK(cudaMemcpy(sums, sums_dev, blocks * sizeof(double), cudaMemcpyDeviceToHost));
    double total = 0.0;
    for (int b = 0; b < blocks; ++b)
        total += sums[b];
    CHECK(cudaFree(values_dev));
    CHECK(cudaFree(sums_dev));
    printf("sum %.1f expected %.1f\n", total, expected);
    expect(total == expected, "sum");
    return verdict("reduce");
}
