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
// Generated from /work/wt/i34/tests/e2e/cases/cudaiter.hop
// Target type: C CUDA
extern void Relax(double *, double *, int *);
/*
C $DIR CONFIG INFORMATION
C $DIR PART Relax
C $DIR OPTIONS: cCUDA nodebug 
C $DIR {"/work/wt/i34/tests/e2e/cases/cudaiter.hop", 7, 1, D f(i=1:1500)
C , D v(i=1:1500), I sweeps}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 24
#define M 1500
#define Tol 0.001
#define MaxSteps 2000
__device__ double *v_dev;
__device__ double *vOld_dev;
__device__ double *f_dev;
// Begin CUDA kernel
#define i_kernel0 512
#define i_kernel0_Blocks (1498 + i_kernel0 - 1) / i_kernel0
static __global__ void kernel0(void)
{
	int i1;

	int i = threadIdx.x + blockIdx.x*i_kernel0;
	if(i < 1498) 
	{
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 21 col: 25
		i1 = i + 1;
		vOld_dev[i1] = f_dev[i1];
	}
}
// End CUDA kernel
// Begin CUDA kernel
#define i_kernel1 512
#define i_kernel1_Blocks (1498 + i_kernel1 - 1) / i_kernel1
static __global__ void kernel1(void)
{
	int i2;

	int i = threadIdx.x + blockIdx.x*i_kernel1;
	if(i < 1498) 
	{
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 23 col: 23
		i2 = i + 1;
		v_dev[i2] = 0.5 * vOld_dev[i2] + 0.25 * (vOld_dev[i2 - 1] + vOld_dev[i2 + 1]);
	}
}
// End CUDA kernel
void Relax(double *f, double *v, int *sweeps)
{
	int t,sweepsOld,i;
	static double vOld[M];
	double *v_ptr = NULL,*vOld_ptr = NULL,*f_ptr = NULL;
	double Total,Tmp;

// GPU Allocations and symbols management
	VelixCudaCheck(cudaMalloc(&v_ptr, (M) * sizeof(double)), "cudaMalloc");
	VelixCudaCheck(cudaMemcpyToSymbol(v_dev, &v_ptr, sizeof(v_ptr)), "cudaMemcpyToSymbol");
// GPU Allocations and symbols management
	VelixCudaCheck(cudaMalloc(&vOld_ptr, (M) * sizeof(double)), "cudaMalloc");
	VelixCudaCheck(cudaMemcpyToSymbol(vOld_dev, &vOld_ptr, sizeof(vOld_ptr)), "cudaMemcpyToSymbol");
// GPU Allocations and symbols management
	VelixCudaCheck(cudaMalloc(&f_ptr, (M) * sizeof(double)), "cudaMalloc");
	VelixCudaCheck(cudaMemcpyToSymbol(f_dev, &f_ptr, sizeof(f_ptr)), "cudaMemcpyToSymbol");
	t = 0;
// Boundary values of ITERATION t file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 15 - 26 col: 3
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 17 col: 24
	v[0] = f[0];
	vOld[0] = v[0];
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 18 col: 23
	v[M - 1] = f[M - 1];
	vOld[M - 1] = v[M - 1];
// Initial values of ITERATION t file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 15 - 26 col: 3
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 20 col: 13
	sweepsOld = 0;
// Copy data from CPU to GPU
	VelixCudaCheck(cudaMemcpy(v_ptr, v, (M) * sizeof(double), cudaMemcpyHostToDevice), "cudaMemcpy");
// Copy data from CPU to GPU
	VelixCudaCheck(cudaMemcpy(vOld_ptr, vOld, (M) * sizeof(double), cudaMemcpyHostToDevice), "cudaMemcpy");
// Copy data from CPU to GPU
	VelixCudaCheck(cudaMemcpy(f_ptr, f, (M) * sizeof(double), cudaMemcpyHostToDevice), "cudaMemcpy");
// Invoke CUDA kernel
	kernel0<<< i_kernel0_Blocks, i_kernel0 >>>();
	VelixCudaCheck(cudaGetLastError(), "kernel0");
// ITERATION t file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 15 - 26 col: 3
MET1:;
	t = t + 1;
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 24 col: 5
	*sweeps = sweepsOld + 1;
// Invoke CUDA kernel
	kernel1<<< i_kernel1_Blocks, i_kernel1 >>>();
	VelixCudaCheck(cudaGetLastError(), "kernel1");
// Copy data from GPU to CPU
	VelixCudaCheck(cudaMemcpy(v, v_ptr, (M) * sizeof(double), cudaMemcpyDeviceToHost), "cudaMemcpy");
// Copy data from GPU to CPU
	VelixCudaCheck(cudaMemcpy(vOld, vOld_ptr, (M) * sizeof(double), cudaMemcpyDeviceToHost), "cudaMemcpy");
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 25 col: 15
	Total = fabs(v[2-1] - vOld[2-1]);
	for(i = 2; i <= M - 1; i++)
	{
		Tmp = fabs(v[i-1] - vOld[i-1]);
		if(Total < Tmp) 
		{
			Total = Tmp;
		}
	}
	if(*sweeps >= MaxSteps || Total < Tol) 
		goto MET2;
	VelixCudaCheck(cudaMemcpy(vOld_ptr, v_ptr, (M) * sizeof(double), cudaMemcpyDeviceToDevice), "cudaMemcpy");
	sweepsOld = *sweeps;
	goto MET1;
// END ITERATION t file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 15 - 26 col: 3
MET2:;
// GPU Frees
	VelixCudaCheck(cudaFree(v_ptr), "cudaFree");
	VelixCudaCheck(cudaFree(vOld_ptr), "cudaFree");
	VelixCudaCheck(cudaFree(f_ptr), "cudaFree");
}
#undef N
#undef M
#undef Tol
#undef MaxSteps
#undef i_kernel0
#undef i_kernel0_Blocks
#undef i_kernel1
#undef i_kernel1_Blocks
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART CudaIter
C $DIR OPTIONS: cCUDA nodebug 
C $DIR {"/work/wt/i34/tests/e2e/cases/cudaiter.hop", 29, 0}
C $DIR proc:
C $DIR Relax
C $DIR {"/work/wt/i34/tests/e2e/cases/cudaiter.hop", 60, 1, D p(i=1:1500
C ), D r1(i=1:1500), I n1;"/work/wt/i34/tests/e2e/cases/cudaiter.hop", 6
C 1, 1, D q(i=1:1500), D r2(i=1:1500), I n2}
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 24
#define M 1500
#define Tol 0.001
#define MaxSteps 2000
__device__ double (*u_dev)[N];
__device__ double (*uOld_dev)[N];
// Begin CUDA kernel
#define j_kernel2 32
static __global__ void kernel2(void)
{

	int j = threadIdx.x;
	if(j < 24) 
	{
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 45 col: 22
		u_dev[0][j] = 100.0;
		uOld_dev[0][j] = u_dev[0][j];
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 46 col: 25
		u_dev[N - 1][j] = 0.0;
		uOld_dev[N - 1][j] = u_dev[N - 1][j];
	}
}
// End CUDA kernel
// Begin CUDA kernel
#define i_kernel3 32
static __global__ void kernel3(void)
{
	int i1,i2;

	int i = threadIdx.x;
	if(i < 22) 
	{
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 47 col: 23
		i1 = i + 1;
		u_dev[i1][0] = 50.0 - (i1+1);
		uOld_dev[i1][0] = u_dev[i1][0];
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 48 col: 23
		i2 = i + 1;
		u_dev[i2][N - 1] = 20.0 + (i2+1) * 0.5;
		uOld_dev[i2][N - 1] = u_dev[i2][N - 1];
	}
}
// End CUDA kernel
// Begin CUDA kernel
#define i_kernel4 32
static __global__ void kernel4(void)
{
	int i3,j4;

	int i = threadIdx.x;
	int j = blockIdx.x;
	if(i < 22) 
	{
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 51 col: 24
		i3 = i + 1;
		j4 = j + 1;
		uOld_dev[i3][j4] = 0.0;
	}
}
// End CUDA kernel
// Begin CUDA kernel
#define i_kernel5 32
static __global__ void kernel5(void)
{
	int i5,j6;

	int i = threadIdx.x;
	int j = blockIdx.x;
	if(i < 22) 
	{
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 53 col: 22
		i5 = i + 1;
		j6 = j + 1;
		u_dev[i5][j6] = (uOld_dev[i5 - 1][j6] + uOld_dev[i5 + 1][j6] + uOld_dev[i5][j6 - 1] + uOld_dev[i5][j6 + 1]) * 0.25;
	}
}
// End CUDA kernel
__device__ int tExitCnd_dev;
__device__ int steps_dev;
// Begin CUDA kernel
#define i_kernel6 32
static __global__ void kernel6(void)
{
	__shared__ double shared[32];
	int i7,j,Reduction;
	double Total,Tmp;

	int i = threadIdx.x;
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 55 col: 15
// Set initial values for reduction function
	if(i < 22) 
	{
		i7 = i + 2;
		Total = fabs(u_dev[i7-1][2-1] - uOld_dev[i7-1][2-1]);
		for(j = 2; j <= N - 1; j++)
		{
			Tmp = fabs(u_dev[i7-1][j-1] - uOld_dev[i7-1][j-1]);
			if(Total < Tmp) 
			{
				Total = Tmp;
			}
		}
		shared[threadIdx.x] = Total;
	}
// Perform reduction
	for(Reduction = i_kernel6 >> 1; Reduction > 0; Reduction = Reduction >> 1)
	{
		__syncthreads();
		if((threadIdx.x < Reduction) && (i + Reduction < 22)) 
		{
			if(shared[threadIdx.x] < shared[threadIdx.x + Reduction]) 
				shared[threadIdx.x] = shared[threadIdx.x + Reduction];
		}
	}
	if(threadIdx.x == 0) 
	{
		tExitCnd_dev = steps_dev >= MaxSteps || shared[0] < Tol;
	}
}
// End CUDA kernel
__device__ double *p_dev;
__device__ double *q_dev;
// Begin CUDA kernel
#define i_kernel7 512
#define i_kernel7_Blocks (1500 + i_kernel7 - 1) / i_kernel7
static __global__ void kernel7(void)
{

	int i = threadIdx.x + blockIdx.x*i_kernel7;
	if(i < 1500) 
	{
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 58 col: 19
		p_dev[i] = (i+1) % 7 * 10.0;
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 59 col: 19
		q_dev[i] = (i+1) % 5 * 20.0 + 3.0;
	}
}
// End CUDA kernel
int main(int argc, char **argv)
{
	int t,stepsOld,steps,n1,n2,i,j;
	static double uOld[N][N],u[N][N],p[M],q[M],r1[M],r2[M];
	double (*u_ptr)[N] = NULL,(*uOld_ptr)[N] = NULL,*p_ptr = NULL,*q_ptr = NULL;
	int tExitCnd;

// GPU Allocations and symbols management
	VelixCudaCheck(cudaMalloc(&u_ptr, (N)*(N) * sizeof(double)), "cudaMalloc");
	VelixCudaCheck(cudaMemcpyToSymbol(u_dev, &u_ptr, sizeof(u_ptr)), "cudaMemcpyToSymbol");
// GPU Allocations and symbols management
	VelixCudaCheck(cudaMalloc(&uOld_ptr, (N)*(N) * sizeof(double)), "cudaMalloc");
	VelixCudaCheck(cudaMemcpyToSymbol(uOld_dev, &uOld_ptr, sizeof(uOld_ptr)), "cudaMemcpyToSymbol");
	t = 0;
// Boundary values of ITERATION t file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 43 - 56 col: 3
// Invoke CUDA kernel
	kernel2<<< 1, j_kernel2 >>>();
	VelixCudaCheck(cudaGetLastError(), "kernel2");
// Invoke CUDA kernel
	kernel3<<< 1, i_kernel3 >>>();
	VelixCudaCheck(cudaGetLastError(), "kernel3");
// Initial values of ITERATION t file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 43 - 56 col: 3
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 50 col: 13
	stepsOld = 0;
// Invoke CUDA kernel
	kernel4<<< 22, i_kernel4 >>>();
	VelixCudaCheck(cudaGetLastError(), "kernel4");
// ITERATION t file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 43 - 56 col: 3
MET3:;
	t = t + 1;
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 54 col: 5
	steps = stepsOld + 1;
// Invoke CUDA kernel
	kernel5<<< 22, i_kernel5 >>>();
	VelixCudaCheck(cudaGetLastError(), "kernel5");
// Copy data from CPU to GPU
	VelixCudaCheck(cudaMemcpyToSymbol(steps_dev, &steps, sizeof(int)), "cudaMemcpyToSymbol");
// Invoke CUDA kernel
	kernel6<<< 1, i_kernel6 >>>();
	VelixCudaCheck(cudaGetLastError(), "kernel6");
	VelixCudaCheck(cudaMemcpyFromSymbol(&tExitCnd, tExitCnd_dev, sizeof(int)), "cudaMemcpyFromSymbol");
	if(tExitCnd) 
		goto MET4;
	VelixCudaCheck(cudaMemcpy(uOld_ptr, u_ptr, (N)*(N) * sizeof(double), cudaMemcpyDeviceToDevice), "cudaMemcpy");
	stepsOld = steps;
	goto MET3;
// END ITERATION t file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 43 - 56 col: 3
MET4:;
// GPU Frees
	VelixCudaCheck(cudaFree(uOld_ptr), "cudaFree");
// GPU Allocations and symbols management
	VelixCudaCheck(cudaMalloc(&p_ptr, (M) * sizeof(double)), "cudaMalloc");
	VelixCudaCheck(cudaMemcpyToSymbol(p_dev, &p_ptr, sizeof(p_ptr)), "cudaMemcpyToSymbol");
// GPU Allocations and symbols management
	VelixCudaCheck(cudaMalloc(&q_ptr, (M) * sizeof(double)), "cudaMalloc");
	VelixCudaCheck(cudaMemcpyToSymbol(q_dev, &q_ptr, sizeof(q_ptr)), "cudaMemcpyToSymbol");
// Invoke CUDA kernel
	kernel7<<< i_kernel7_Blocks, i_kernel7 >>>();
	VelixCudaCheck(cudaGetLastError(), "kernel7");
// Copy data from GPU to CPU
	VelixCudaCheck(cudaMemcpy(p, p_ptr, (M) * sizeof(double), cudaMemcpyDeviceToHost), "cudaMemcpy");
// GPU Frees
	VelixCudaCheck(cudaFree(p_ptr), "cudaFree");
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 60 col: 3
	Relax(p, r1, &n1);
// Copy data from GPU to CPU
	VelixCudaCheck(cudaMemcpy(q, q_ptr, (M) * sizeof(double), cudaMemcpyDeviceToHost), "cudaMemcpy");
// GPU Frees
	VelixCudaCheck(cudaFree(q_ptr), "cudaFree");
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 61 col: 3
	Relax(q, r2, &n2);
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 63 col: 10
	fprintf(stdout,"steps=%6d\n",steps);
// Copy data from GPU to CPU
	VelixCudaCheck(cudaMemcpy(u, u_ptr, (N)*(N) * sizeof(double), cudaMemcpyDeviceToHost), "cudaMemcpy");
// GPU Frees
	VelixCudaCheck(cudaFree(u_ptr), "cudaFree");
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 64 col: 10
	fprintf(stdout,"u=\n");
	for(i = 0; i <= N - 1; i++)
	{
		for(j = 0; j <= N - 1; j++)
		{
			fprintf(stdout, " %10.4f", u[i][j]);
			if((j+1)%8==0 || j==N - 1) fprintf(stdout, "\n");
		}
	}
	fprintf(stdout,"\n");
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 65 col: 10
	fprintf(stdout,"n1=%6d\n",n1);
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 66 col: 10
	fprintf(stdout,"n2=%6d\n",n2);
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 67 col: 10
	fprintf(stdout,"r1=\n");
	for(i = 0; i <= M - 1; i++)
	{
		fprintf(stdout, " %10.4f", r1[i]);
		if((i+1)%8==0 || i==M - 1) fprintf(stdout, "\n");
	}
	fprintf(stdout,"\n");
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 68 col: 10
	fprintf(stdout,"r2=\n");
	for(i = 0; i <= M - 1; i++)
	{
		fprintf(stdout, " %10.4f", r2[i]);
		if((i+1)%8==0 || i==M - 1) fprintf(stdout, "\n");
	}
	fprintf(stdout,"\n");
	argc; argv;
	return 0;
}
#undef N
#undef M
#undef Tol
#undef MaxSteps
#undef j_kernel2
#undef i_kernel3
#undef i_kernel4
#undef i_kernel5
#undef i_kernel6
#undef i_kernel7
#undef i_kernel7_Blocks
