// A kernel given host memory instead of device memory: the device faults,
// the synchronization reports an illegal address, every later call reports it
// as well, and the host memory is left as it was.
#include <string.h>
#include "sample_checks.h"

__global__ void fill(float* values, int n) {
    const int i = blockIdx.x * blockDim.x + threadIdx.x;
    if (i < n)
        values[i] = 1.0f;
}

int main(void) {
    float host[8] = {0.0f};
    float* values_ptr = NULL;
    CHECK(cudaMalloc(&values_ptr, sizeof host));
    fill<<<1, 8>>>(values_ptr, 8);
    CHECK(cudaDeviceSynchronize());
    fill<<<1, 8>>>(host, 8);
    const cudaError_t error = cudaDeviceSynchronize();
    expect(error == cudaErrorIllegalAddress, "synchronization after the launch with a host pointer");
    expect(strcmp(cudaGetErrorString(error), "an illegal memory access was encountered") == 0, "error text");
    expect(cudaMemcpy(host, values_ptr, sizeof host, cudaMemcpyDeviceToHost) == cudaErrorIllegalAddress,
           "a later copy");
    expect(cudaGetLastError() == cudaErrorIllegalAddress, "last error");
    expect(cudaGetLastError() == cudaErrorIllegalAddress, "last error read again");
    for (int i = 0; i < 8; ++i)
        expect(host[i] == 0.0f, "host memory", i);
    return verdict("illegal");
}
