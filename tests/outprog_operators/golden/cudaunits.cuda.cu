// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
#include <cuda.h>
static inline void VelixCudaCheck(cudaError_t status, const char *call)
{
	if (status != cudaSuccess) {
		fflush(stdout);
		fprintf(stderr, "CUDA error in %s: %s\n", call, cudaGetErrorString(status));
		exit(1);
	}
}
// Generated from cudaunits.hop
// Target type: C CUDA
extern "C" void Relax(int , double , double *);
extern "C" void Scale(double *, double , double *);
/*
C $DIR CONFIG INFORMATION
C $DIR PART Relax
C $DIR OPTIONS: cCUDA nodebug 
C $DIR {"cudaunits.hop", 5, 2, I n, D x, D y}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
static __device__ int kOld_dev;
static __device__ double *u_dev;
static __device__ double *uOld_dev;
static __device__ double x_dev;
// Begin CUDA kernel
#define i_kernel0 128
static __global__ void kernel0(void)
{

	int i = threadIdx.x;
	if(i < 100) 
	{
// Operator file: cudaunits.hop line: 14 col: 13
		if(i == 0) 
		{
			kOld_dev = 0;
		}
// Operator file: cudaunits.hop line: 15 col: 20
		uOld_dev[i] = (i+1) * x_dev;
	}
}
// End CUDA kernel
static __device__ int n_dev;
static __device__ int k_dev;
static __device__ int tExitCnd_dev;
// Begin CUDA kernel
#define i_kernel1 128
static __global__ void kernel1(double *u, double *uOld, int *k, int *kOld)
{

	int i = threadIdx.x;
	if(i < 100) 
	{
// Operator file: cudaunits.hop line: 17 col: 18
		u[i] = uOld[i] * 0.5 + 1.0;
// Operator file: cudaunits.hop line: 18 col: 5
		if(i == 0) 
		{
			*k = *kOld + 1;
		}
// Operator file: cudaunits.hop line: 19 col: 15
		if(i == 0) 
		{
			tExitCnd_dev = *k >= n_dev;
		}
	}
}
// End CUDA kernel
extern "C" void Relax(int n, double x, double *y)
{
	int t,kOld,k,i;
	static double uOld[100],u[100];
	double *u_ptr = NULL,*uOld_ptr = NULL;
	int *k_dev_address = NULL,*kOld_dev_address = NULL;
	int tExitCnd;
	double Total;

// GPU Allocations and symbols management
	if(u_ptr == NULL) 
	{
		VelixCudaCheck(cudaMalloc(&u_ptr, (100) * sizeof(double)), "cudaMalloc");
	}
	VelixCudaCheck(cudaMemcpyToSymbol(u_dev, &u_ptr, sizeof(u_ptr)), "cudaMemcpyToSymbol");
// GPU Allocations and symbols management
	if(uOld_ptr == NULL) 
	{
		VelixCudaCheck(cudaMalloc(&uOld_ptr, (100) * sizeof(double)), "cudaMalloc");
	}
	VelixCudaCheck(cudaMemcpyToSymbol(uOld_dev, &uOld_ptr, sizeof(uOld_ptr)), "cudaMemcpyToSymbol");
	VelixCudaCheck(cudaGetSymbolAddress((void**)&k_dev_address, k_dev), "cudaGetSymbolAddress");
	VelixCudaCheck(cudaGetSymbolAddress((void**)&kOld_dev_address, kOld_dev), "cudaGetSymbolAddress");
	t = 0;
// Initial values of ITERATION t file: cudaunits.hop line: 13 - 20 col: 3
// Copy data from CPU to GPU
	VelixCudaCheck(cudaMemcpyToSymbol(x_dev, &x, sizeof(double)), "cudaMemcpyToSymbol");
// Invoke CUDA kernel
	kernel0<<< 1, i_kernel0 >>>();
	VelixCudaCheck(cudaGetLastError(), "kernel0");
// Copy data from CPU to GPU
	VelixCudaCheck(cudaMemcpyToSymbol(n_dev, &n, sizeof(int)), "cudaMemcpyToSymbol");
// ITERATION t file: cudaunits.hop line: 13 - 20 col: 3
MET1:;
	t = t + 1;
// Invoke CUDA kernel
	if(t % 2 == 0) 
	{
		kernel1<<< 1, i_kernel1 >>>(uOld_ptr,u_ptr,kOld_dev_address,k_dev_address);
		VelixCudaCheck(cudaGetLastError(), "kernel1");
	}
	else
	{
		kernel1<<< 1, i_kernel1 >>>(u_ptr,uOld_ptr,k_dev_address,kOld_dev_address);
		VelixCudaCheck(cudaGetLastError(), "kernel1");
	}
	VelixCudaCheck(cudaMemcpyFromSymbol(&tExitCnd, tExitCnd_dev, sizeof(int)), "cudaMemcpyFromSymbol");
	if(tExitCnd) 
		goto MET2;
	goto MET1;
// END ITERATION t file: cudaunits.hop line: 13 - 20 col: 3
MET2:;
// Copy from shadow var to iteration var
	if(t % 2 == 0) 
	{
		VelixCudaCheck(cudaMemcpy(u_ptr, uOld_ptr, (100) * sizeof(double), cudaMemcpyDeviceToDevice), "cudaMemcpy");
		VelixCudaCheck(cudaMemcpy(k_dev_address, kOld_dev_address, sizeof(int), cudaMemcpyDeviceToDevice), "cudaMemcpy");
	}
// GPU Frees
	VelixCudaCheck(cudaFree(uOld_ptr), "cudaFree");
// Operator file: cudaunits.hop line: 21 col: 3
// Copy data from GPU to CPU
	VelixCudaCheck(cudaMemcpy(u, u_ptr, (100) * sizeof(double), cudaMemcpyDeviceToHost), "cudaMemcpy");
// GPU Frees
	VelixCudaCheck(cudaFree(u_ptr), "cudaFree");
	Total = 0.0;
	for(i = 0; i <= 99; i++)
	{
		Total = Total + u[i];
	}
	*y = Total;
}
#undef i_kernel0
#undef i_kernel1
/*
C $DIR CONFIG INFORMATION
C $DIR PART Scale
C $DIR OPTIONS: cCUDA nodebug 
C $DIR {"cudaunits.hop", 24, 2, D a(i=1:64), D f, D b(i=1:64)}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
static __device__ double *b_dev;
static __device__ double *a_dev;
static __device__ double f_dev;
// Begin CUDA kernel
#define i_kernel2 64
static __global__ void kernel2(void)
{

	int i = threadIdx.x;
	if(i < 64) 
	{
// Operator file: cudaunits.hop line: 29 col: 16
		b_dev[i] = a_dev[i] * f_dev + (i+1);
	}
}
// End CUDA kernel
extern "C" void Scale(double *a, double f, double *b)
{
	double *b_ptr = NULL,*a_ptr = NULL;

// GPU Allocations and symbols management
	if(b_ptr == NULL) 
	{
		VelixCudaCheck(cudaMalloc(&b_ptr, (64) * sizeof(double)), "cudaMalloc");
	}
	VelixCudaCheck(cudaMemcpyToSymbol(b_dev, &b_ptr, sizeof(b_ptr)), "cudaMemcpyToSymbol");
// Copy data from CPU to GPU
	VelixCudaCheck(cudaMemcpy(b_ptr, b, (64) * sizeof(double), cudaMemcpyHostToDevice), "cudaMemcpy");
// GPU Allocations and symbols management
	if(a_ptr == NULL) 
	{
		VelixCudaCheck(cudaMalloc(&a_ptr, (64) * sizeof(double)), "cudaMalloc");
	}
	VelixCudaCheck(cudaMemcpyToSymbol(a_dev, &a_ptr, sizeof(a_ptr)), "cudaMemcpyToSymbol");
// Copy data from CPU to GPU
	VelixCudaCheck(cudaMemcpy(a_ptr, a, (64) * sizeof(double), cudaMemcpyHostToDevice), "cudaMemcpy");
// Copy data from CPU to GPU
	VelixCudaCheck(cudaMemcpyToSymbol(f_dev, &f, sizeof(double)), "cudaMemcpyToSymbol");
// Invoke CUDA kernel
	kernel2<<< 1, i_kernel2 >>>();
	VelixCudaCheck(cudaGetLastError(), "kernel2");
// GPU Frees
	VelixCudaCheck(cudaFree(a_ptr), "cudaFree");
// Copy data from GPU to CPU
	VelixCudaCheck(cudaMemcpy(b, b_ptr, (64) * sizeof(double), cudaMemcpyDeviceToHost), "cudaMemcpy");
// GPU Frees
	VelixCudaCheck(cudaFree(b_ptr), "cudaFree");
}
#undef i_kernel2
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART CudaUnits
C $DIR OPTIONS: cCUDA nodebug 
C $DIR {"cudaunits.hop", 32, 0}
C $DIR proc:
C $DIR Relax
C $DIR {"cudaunits.hop", 38, 2, I , D , D y1;"cudaunits.hop", 41, 2, I m
C , D x, D y2}
C $DIR Scale
C $DIR {"cudaunits.hop", 44, 2, D a(i=1:64), D f, D b(i=1:64)}
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
static __device__ double x_dev1;
static __device__ int m_dev;
static __device__ double *a_dev1;
// Begin CUDA kernel
#define i_kernel3 64
static __global__ void kernel3(void)
{

	int i = threadIdx.x;
	if(i < 64) 
	{
// Operator file: cudaunits.hop line: 39 col: 3
		if(i == 0) 
		{
			x_dev1 = 1.5;
		}
// Operator file: cudaunits.hop line: 40 col: 3
		if(i == 0) 
		{
			m_dev = 5;
		}
// Operator file: cudaunits.hop line: 43 col: 16
		a_dev1[i] = (i+1) * 0.25;
	}
}
// End CUDA kernel
static __device__ double f_dev1;
static __device__ double y2_dev;
// Begin CUDA kernel
#define noIndex_kernel4 1
static __global__ void kernel4(void)
{

// Operator file: cudaunits.hop line: 42 col: 3
	f_dev1 = y2_dev / 1000.0;
}
// End CUDA kernel
static __device__ double s_dev;
static __device__ double *b_dev1;
// Begin CUDA kernel
#define i_kernel5 64
static __global__ void kernel5(void)
{
	__shared__ double shared[64];
	int i1,Reduction;

	int i = threadIdx.x;
// Operator file: cudaunits.hop line: 45 col: 3
// Set initial values for reduction function
	if(i < 64) 
	{
		i1 = i;
		shared[threadIdx.x] = b_dev1[i1];
	}
// Perform reduction
	for(Reduction = i_kernel5 >> 1; Reduction > 0; Reduction = Reduction >> 1)
	{
		__syncthreads();
		if((threadIdx.x < Reduction) && (i + Reduction < 64)) 
		{
			shared[threadIdx.x] = shared[threadIdx.x] + shared[threadIdx.x + Reduction];
		}
	}
	if(threadIdx.x == 0) 
	{
		s_dev = shared[0];
	}
}
// End CUDA kernel
int main(int argc, char **argv)
{
	double y11,x,y2,f,s;
	int m;
	static double a[64],b[64];
	double *a_ptr = NULL,*b_ptr = NULL;

// Operator file: cudaunits.hop line: 38 col: 3
	Relax(3, 2.0, &y11);
// GPU Allocations and symbols management
	if(a_ptr == NULL) 
	{
		VelixCudaCheck(cudaMalloc(&a_ptr, (64) * sizeof(double)), "cudaMalloc");
	}
	VelixCudaCheck(cudaMemcpyToSymbol(a_dev1, &a_ptr, sizeof(a_ptr)), "cudaMemcpyToSymbol");
// Invoke CUDA kernel
	kernel3<<< 1, i_kernel3 >>>();
	VelixCudaCheck(cudaGetLastError(), "kernel3");
// Operator file: cudaunits.hop line: 41 col: 3
// Copy data from GPU to CPU
	VelixCudaCheck(cudaMemcpyFromSymbol(&m, m_dev, sizeof(int)), "cudaMemcpyFromSymbol");
// Copy data from GPU to CPU
	VelixCudaCheck(cudaMemcpyFromSymbol(&x, x_dev1, sizeof(double)), "cudaMemcpyFromSymbol");
	Relax(m, x, &y2);
// Operator file: cudaunits.hop line: 46 col: 10
	fprintf(stdout,"y1=%14.6f\n",y11);
// Operator file: cudaunits.hop line: 47 col: 10
	fprintf(stdout,"y2=%14.6f\n",y2);
// Copy data from CPU to GPU
	VelixCudaCheck(cudaMemcpyToSymbol(y2_dev, &y2, sizeof(double)), "cudaMemcpyToSymbol");
// Invoke CUDA kernel
	kernel4<<< 1, noIndex_kernel4 >>>();
	VelixCudaCheck(cudaGetLastError(), "kernel4");
// Operator file: cudaunits.hop line: 44 col: 3
// Copy data from GPU to CPU
	VelixCudaCheck(cudaMemcpy(a, a_ptr, (64) * sizeof(double), cudaMemcpyDeviceToHost), "cudaMemcpy");
// GPU Frees
	VelixCudaCheck(cudaFree(a_ptr), "cudaFree");
// Copy data from GPU to CPU
	VelixCudaCheck(cudaMemcpyFromSymbol(&f, f_dev1, sizeof(double)), "cudaMemcpyFromSymbol");
	Scale(a, f, b);
// GPU Allocations and symbols management
	if(b_ptr == NULL) 
	{
		VelixCudaCheck(cudaMalloc(&b_ptr, (64) * sizeof(double)), "cudaMalloc");
	}
	VelixCudaCheck(cudaMemcpyToSymbol(b_dev1, &b_ptr, sizeof(b_ptr)), "cudaMemcpyToSymbol");
// Copy data from CPU to GPU
	VelixCudaCheck(cudaMemcpy(b_ptr, b, (64) * sizeof(double), cudaMemcpyHostToDevice), "cudaMemcpy");
// Invoke CUDA kernel
	kernel5<<< 1, i_kernel5 >>>();
	VelixCudaCheck(cudaGetLastError(), "kernel5");
// GPU Frees
	VelixCudaCheck(cudaFree(b_ptr), "cudaFree");
// Operator file: cudaunits.hop line: 48 col: 10
// Copy data from GPU to CPU
	VelixCudaCheck(cudaMemcpyFromSymbol(&s, s_dev, sizeof(double)), "cudaMemcpyFromSymbol");
	fprintf(stdout,"s=%14.6f\n",s);
	argc; argv;
	return 0;
}
#undef i_kernel3
#undef noIndex_kernel4
#undef i_kernel5
