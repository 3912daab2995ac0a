// The PLAIN EXTERNAL FUNCTIONs of main.hop, as a user supplies them: C
// linkage, callable from kernels and from host code alike.
extern "C" __host__ __device__ double Weight(double x, int k) { return x * k + 0.5; }
extern "C" __host__ __device__ float Clip(float v, float limit) { return v < limit ? v : limit; }
// The k-th value of an array, counted from 1.
extern "C" __host__ __device__ double Peek(double *values, int k) { return values[k - 1]; }
// A part: x * x + k at its RESULT.
extern "C" __host__ __device__ void Put(double x, int k, double *y) { *y = x * x + k; }
