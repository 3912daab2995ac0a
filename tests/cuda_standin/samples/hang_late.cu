// Half of the last block of a long grid returns before the barrier that the
// other half waits at: the blocks before it finish, and the last one hangs,
// however the stand-in spreads blocks over its threads.
#include <cuda_runtime.h>
#include <stdio.h>

__global__ void skipBarrierAtEnd(int* out) {
    __shared__ int slots[64];
    const bool last = blockIdx.x == gridDim.x - 1;
    if (last && threadIdx.x >= 32)
        return;
    slots[threadIdx.x] = threadIdx.x;
    __syncthreads();
    out[blockIdx.x * 64 + threadIdx.x] = slots[(last ? 31 : 63) - threadIdx.x];
}

int main(void) {
    const int blocks = 300;
    int* out_ptr = NULL;
    if (cudaMalloc(&out_ptr, blocks * 64 * sizeof(int)) != cudaSuccess)
        return 2;
    skipBarrierAtEnd<<<blocks, 64>>>(out_ptr);
    cudaDeviceSynchronize();
    printf("finished\n");
    return 0;
}
