// Sizes that are not a multiple of the block, dynamic shared memory, a template
// kernel and launches written across lines, with the shared-memory and stream
// arguments. Every result is checked against values computed on the host.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "sample_checks.h"

__global__ void scaleAdd(const float* x, float* y, int n, float a) {
    const int i = blockIdx.x * blockDim.x + threadIdx.x;
    if (i < n)
        y[i] = a * x[i] + y[i];
}

// Reverses each block's part of data through dynamic shared memory; the threads
// past the end still meet at the barrier.
__global__ void reverseInBlock(int* data, int n) {
    extern __shared__ int tile[];
    const int first = blockIdx.x * blockDim.x;
    const int count = n - first < (int)blockDim.x ? n - first : (int)blockDim.x;
    const int t = threadIdx.x;
    if (t < count)
        tile[t] = data[first + t];
    __syncthreads();
    if (t < count)
        data[first + t] = tile[count - 1 - t];
}

template <int Factor>
__global__ void times(int* values, int n) {
    const int i = blockIdx.x * blockDim.x + threadIdx.x;
    if (i < n)
        values[i] *= Factor;
}

static void runScaleAdd(int n, int threads) {
    const int spare = 28;  // past the end: must stay as they are
    float* x = (float*)malloc(n * sizeof(float));
    float* y = (float*)malloc((n + spare) * sizeof(float));
    for (int i = 0; i < n + spare; ++i) {
        if (i < n)
            x[i] = 0.5f * i;
        y[i] = i < n ? 1.0f : -7.0f;
    }
    float *x_dev, *y_dev;
    CHECK(cudaMalloc(&x_dev, n * sizeof(float)));
    CHECK(cudaMalloc(&y_dev, (n + spare) * sizeof(float)));
    CHECK(cudaMemcpy(x_dev, x, n * sizeof(float), cudaMemcpyHostToDevice));
    CHECK(cudaMemcpy(y_dev, y, (n + spare) * sizeof(float), cudaMemcpyHostToDevice));
    // k<<<1, 1>>>(x) in a comment stays as it is
    scaleAdd<<<(n + threads - 1) / threads, /* blocks */
               threads>>>(x_dev, y_dev, n, 2.0f);
    CHECK(cudaGetLastError());
    CHECK(cudaMemcpy(y, y_dev, (n + spare) * sizeof(float), cudaMemcpyDeviceToHost));
    for (int i = 0; i < n + spare; ++i)
        expect(y[i] == (i < n ? 2.0f * (0.5f * i) + 1.0f : -7.0f), "scaleAdd", i);
    CHECK(cudaFree(x_dev));
    CHECK(cudaFree(y_dev));
    free(x);
    free(y);
}

int main(void) {
    runScaleAdd(100, 128);
    runScaleAdd(1000, 128);
    runScaleAdd(257, 256);

    const int n = 300;
    const int threads = 64;
    int* data = (int*)malloc(n * sizeof(int));
    for (int i = 0; i < n; ++i)
        data[i] = i;
    int* data_dev;
    CHECK(cudaMalloc(&data_dev, n * sizeof(int)));
    CHECK(cudaMemcpy(data_dev, data, n * sizeof(int), cudaMemcpyHostToDevice));
    reverseInBlock<<<(n + threads - 1) / threads, threads, threads * sizeof(int), (cudaStream_t)0>>>(data_dev, n);
    CHECK(cudaGetLastError());
    times<3><<<dim3((n >> 5) + 1), 32, 0>>>(data_dev, n);
    CHECK(cudaGetLastError());
    CHECK(cudaMemcpy(data, data_dev, n * sizeof(int), cudaMemcpyDeviceToHost));
    for (int i = 0; i < n; ++i) {
        const int first = i / threads * threads;
        const int count = n - first < threads ? n - first : threads;
        expect(data[i] == 3 * (first + count - 1 - (i - first)), "reverseInBlock", i);
    }
    CHECK(cudaFree(data_dev));
    free(data);

    const char* text = "k<<<1, 1>>>(x)";
    expect(strlen(text) == 14, "string", 0);
    return verdict("ragged");
}
