// Half of each block returns before the barrier that the other half waits at:
// on a device this may hang, and with the stand-in it always does.
#include <cuda_runtime.h>
#include <stdio.h>

__global__ void skipBarrier(int* out) {
    __shared__ int slots[64];
    if (threadIdx.x >= 32)
        return;
    slots[threadIdx.x] = threadIdx.x;
    __syncthreads();
    out[threadIdx.x] = slots[63 - threadIdx.x];
}

int main(void) {
    int* out_ptr = NULL;
    if (cudaMalloc(&out_ptr, 64 * sizeof(int)) != cudaSuccess)
        return 2;
    skipBarrier<<<4, 64>>>(out_ptr);
    cudaDeviceSynchronize();
    printf("finished\n");
    return 0;
}
