// The memory calls as the generated programs use them: copies in every
// direction, device symbols holding device pointers and scalars, and the
// errors that a copy in the wrong direction, a bad release or a bad launch
// gives. Device memory that no copy filled does not hold the host's values.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "sample_checks.h"

static void expectError(cudaError_t error, cudaError_t wanted, const char* text, const char* what) {
    expect(error == wanted, what);
    expect(strcmp(cudaGetErrorString(error), text) == 0, what);
}

__device__ float* values_dev;
__device__ int count_dev;
__device__ int flag_dev;

__global__ void doubleValues(void) {
    const int i = blockIdx.x * blockDim.x + threadIdx.x;
    if (i < count_dev)
        values_dev[i] *= 2.0f;
    if (i == 0)
        flag_dev = 1;
}

__global__ void copyValues(const float* from, float* to, int n) {
    const int i = blockIdx.x * blockDim.x + threadIdx.x;
    if (i < n)
        to[i] = from[i];
}

int main(void) {
    enum { N = 50 };
    int devices = 0;
    expect(cudaGetDeviceCount(&devices) == cudaSuccess && devices == 1, "device count");
    expect(cudaSetDevice(0) == cudaSuccess, "device 0");
    expectError(cudaSetDevice(3), cudaErrorInvalidDevice, "invalid device ordinal", "device 3");
    expect(cudaGetLastError() == cudaErrorInvalidDevice, "last error after device 3");
    expect(cudaGetLastError() == cudaSuccess, "last error read once");

    float host[N], back[N];
    for (int i = 0; i < N; ++i)
        host[i] = 1.5f * i;
    float *a_ptr = NULL, *b_ptr = NULL;
    expect(cudaMalloc(&a_ptr, N * sizeof(float)) == cudaSuccess, "cudaMalloc a");
    expect(cudaMalloc(&b_ptr, N * sizeof(float)) == cudaSuccess, "cudaMalloc b");

    // Host to device, device to device, device to host.
    expect(cudaMemcpy(a_ptr, host, N * sizeof(float), cudaMemcpyHostToDevice) == cudaSuccess, "to device");
    expect(cudaMemcpy(b_ptr, a_ptr, N * sizeof(float), cudaMemcpyDeviceToDevice) == cudaSuccess, "device to device");
    expect(cudaMemcpy(back, b_ptr, N * sizeof(float), cudaMemcpyDeviceToHost) == cudaSuccess, "to host");
    expect(memcmp(host, back, sizeof host) == 0, "values after the round trip");

    // Wrong directions and sizes fail and copy nothing.
    float poison[N];
    for (int i = 0; i < N; ++i)
        poison[i] = -1.0f;
    expectError(cudaMemcpy(a_ptr, poison, N * sizeof(float), cudaMemcpyDeviceToHost), cudaErrorInvalidValue,
                "invalid argument", "host to device written as device to host");
    expectError(cudaMemcpy(poison, a_ptr, N * sizeof(float), cudaMemcpyHostToDevice), cudaErrorInvalidValue,
                "invalid argument", "device to host written as host to device");
    expectError(cudaMemcpy(back, host, N * sizeof(float), cudaMemcpyHostToDevice), cudaErrorInvalidValue,
                "invalid argument", "host to host written as host to device");
    expectError(cudaMemcpy(a_ptr, host, (N + 1) * sizeof(float), cudaMemcpyHostToDevice), cudaErrorInvalidValue,
                "invalid argument", "copy past the allocation");
    expect(cudaGetLastError() == cudaErrorInvalidValue, "last error after a failed copy");
    expect(cudaMemcpy(back, a_ptr, N * sizeof(float), cudaMemcpyDeviceToHost) == cudaSuccess, "read back a");
    expect(memcmp(host, back, sizeof host) == 0, "device values after failed copies");
    expect(poison[0] == -1.0f, "host values after failed copies");

    // Device pointers and scalars reach kernels through device symbols.
    int count = N, flag = 0;
    expect(cudaMemcpyToSymbol(values_dev, &a_ptr, sizeof(float*)) == cudaSuccess, "pointer to symbol");
    expect(cudaMemcpyToSymbol(count_dev, &count, sizeof(int)) == cudaSuccess, "scalar to symbol");
    int* flag_ptr = NULL;
    expect(cudaGetSymbolAddress((void**)&flag_ptr, flag_dev) == cudaSuccess, "symbol address");
    expect(cudaMemcpy(flag_ptr, &flag, sizeof(int), cudaMemcpyHostToDevice) == cudaSuccess, "copy to symbol address");
    doubleValues<<<(N + 31) / 32, 32>>>();
    expect(cudaGetLastError() == cudaSuccess, "launch");
    expect(cudaDeviceSynchronize() == cudaSuccess, "synchronize");
    expect(cudaMemcpyFromSymbol(&flag, flag_dev, sizeof(int)) == cudaSuccess && flag == 1, "flag from symbol");
    expect(cudaMemcpy(back, a_ptr, N * sizeof(float), cudaMemcpyDeviceToHost) == cudaSuccess, "read doubled");
    for (int i = 0; i < N; ++i)
        expect(back[i] == 2.0f * host[i], "doubled value");
    expectError(cudaMemcpyToSymbol(count_dev, &count, 2 * sizeof(int)), cudaErrorInvalidValue, "invalid argument",
                "copy past the symbol");

    // A launch with too many threads per block does not run.
    copyValues<<<1, 2048>>>(a_ptr, b_ptr, N);
    expectError(cudaGetLastError(), cudaErrorInvalidConfiguration, "invalid configuration argument",
                "block of 2048 threads");
    expect(cudaGetLastError() == cudaSuccess, "configuration error read once");

    // Device memory that nothing was copied into does not hold the host's values.
    float* fresh_ptr = NULL;
    expect(cudaMalloc(&fresh_ptr, N * sizeof(float)) == cudaSuccess, "cudaMalloc fresh");
    copyValues<<<1, 64>>>(fresh_ptr, b_ptr, N);
    expect(cudaMemcpy(back, b_ptr, N * sizeof(float), cudaMemcpyDeviceToHost) == cudaSuccess, "read fresh");
    for (int i = 0; i < N; ++i)
        expect(isnan(back[i]), "fresh device memory");
    expect(cudaMemset(fresh_ptr, 0, N * sizeof(float)) == cudaSuccess, "cudaMemset");
    expect(cudaMemcpy(back, fresh_ptr, N * sizeof(float), cudaMemcpyDeviceToHost) == cudaSuccess, "read zeros");
    expect(back[0] == 0.0f && back[N - 1] == 0.0f, "values after cudaMemset");
    expectError(cudaMemset(host, 0, sizeof(float)), cudaErrorInvalidValue, "invalid argument", "cudaMemset on host");

    // Releases.
    expect(cudaFree(NULL) == cudaSuccess, "cudaFree(NULL)");
    expectError(cudaFree(host), cudaErrorInvalidValue, "invalid argument", "cudaFree of host memory");
    expect(cudaFree(fresh_ptr) == cudaSuccess, "cudaFree fresh");
    expectError(cudaFree(fresh_ptr), cudaErrorInvalidValue, "invalid argument", "second cudaFree");
    expect(cudaFree(a_ptr) == cudaSuccess && cudaFree(b_ptr) == cudaSuccess, "cudaFree a and b");

    return verdict("memory");
}
