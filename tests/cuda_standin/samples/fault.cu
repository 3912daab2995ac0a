// Host code that reads device memory directly, after a copy and a kernel have
// used it: on a machine with a GPU the program ends with a memory fault, and
// so it must with the stand-in.
#include <cuda_runtime.h>
#include <stdio.h>

__global__ void twice(float* values) { values[threadIdx.x] *= 2.0f; }

int main(void) {
    float host[16];
    for (int i = 0; i < 16; ++i)
        host[i] = (float)i;
    float* values_ptr = NULL;
    if (cudaMalloc(&values_ptr, sizeof host) != cudaSuccess ||
        cudaMemcpy(values_ptr, host, sizeof host, cudaMemcpyHostToDevice) != cudaSuccess)
        return 2;
    twice<<<1, 16>>>(values_ptr);
    if (cudaGetLastError() != cudaSuccess)
        return 2;
    printf("read %f\n", values_ptr[3]);
    return 0;
}
