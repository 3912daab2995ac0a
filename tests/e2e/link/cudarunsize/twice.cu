// The CUDA EXTERNAL PARTs Twice and Spread of main.hop, as a user supplies
// them: each array comes with the address of its device copy and its guard
// word (bit 1: the host copy is valid, bit 2: the device copy is). Twice
// reads x where the guard says and leaves y on the device alone; Spread takes
// three rows of n values as flat pointers and leaves y on the host alone.
#include <cuda_runtime.h>

static __global__ void TwiceKernel(int n, const double *x, double *y) {
    const int i = threadIdx.x + blockIdx.x * blockDim.x;
    if (i < n)
        y[i] = 2.0 * x[i] - 1.0;
}

extern "C" void Twice(int n, double *x, double **x_ptr, int *x_guard, double *y, double **y_ptr, int *y_guard) {
    const size_t size = static_cast<size_t>(n) * sizeof(double);
    if (*x_ptr == NULL)
        cudaMalloc(x_ptr, size);
    if ((*x_guard & 2) == 0) {
        cudaMemcpy(*x_ptr, x, size, cudaMemcpyHostToDevice);
        *x_guard |= 2;
    }
    if (*y_ptr == NULL)
        cudaMalloc(y_ptr, size);
    (void)y;
    TwiceKernel<<<(n + 255) / 256, 256>>>(n, *x_ptr, *y_ptr);
    *y_guard = 2;
}

extern "C" void Spread(int n, double *x, double **x_ptr, int *x_guard, double *y, double **y_ptr, int *y_guard) {
    const size_t count = static_cast<size_t>(n) * 3;
    if ((*x_guard & 1) == 0) {
        cudaMemcpy(x, *x_ptr, count * sizeof(double), cudaMemcpyDeviceToHost);
        *x_guard |= 1;
    }
    (void)y_ptr;
    for (size_t k = 0; k < count; ++k)
        y[k] = x[k] * 3.0 + static_cast<double>(k % static_cast<size_t>(n)) * 1.0e-5;
    *y_guard = 1;
}
