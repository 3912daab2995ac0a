// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
// Generated from /work/wt/i34/tests/e2e/cases/cudaiter.hop
// Target type: C
extern void Relax(double *, double *, int *);
/*
C $DIR CONFIG INFORMATION
C $DIR PART Relax
C $DIR OPTIONS: cseq nodebug 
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
void Relax(double *f, double *v, int *sweeps)
{
	int t,sweepsOld,i;
	static double vOld[M];
	double Total,Tmp;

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
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 21 col: 25
	for(i = 1; i <= M - 1 - 1; i++)
	{
		vOld[i] = f[i];
	}
// ITERATION t file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 15 - 26 col: 3
MET1:;
	t = t + 1;
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 23 col: 23
	for(i = 1; i <= M - 1 - 1; i++)
	{
		v[i] = 0.5 * vOld[i] + 0.25 * (vOld[i - 1] + vOld[i + 1]);
	}
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 24 col: 5
	*sweeps = sweepsOld + 1;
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
	for(i = 0; i <= M - 1; i++)
	{
		vOld[i] = v[i];
	}
	sweepsOld = *sweeps;
	goto MET1;
// END ITERATION t file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 15 - 26 col: 3
MET2:;
}
#undef N
#undef M
#undef Tol
#undef MaxSteps
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART CudaIter
C $DIR OPTIONS: cseq nodebug 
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
int main(int argc, char **argv)
{
	int t,j,i,stepsOld,steps,n1,n2;
	static double uOld[N][N],u[N][N],p[M],q[M],r1[M],r2[M];
	double Total,Tmp;

	t = 0;
// Boundary values of ITERATION t file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 43 - 56 col: 3
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 45 col: 22
	for(j = 0; j <= N - 1; j++)
	{
		u[0][j] = 100.0;
		uOld[0][j] = u[0][j];
	}
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 46 col: 25
	for(j = 0; j <= N - 1; j++)
	{
		u[N - 1][j] = 0.0;
		uOld[N - 1][j] = u[N - 1][j];
	}
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 47 col: 23
	for(i = 1; i <= N - 1 - 1; i++)
	{
		u[i][0] = 50.0 - (i+1);
		uOld[i][0] = u[i][0];
	}
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 48 col: 23
	for(i = 1; i <= N - 1 - 1; i++)
	{
		u[i][N - 1] = 20.0 + (i+1) * 0.5;
		uOld[i][N - 1] = u[i][N - 1];
	}
// Initial values of ITERATION t file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 43 - 56 col: 3
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 50 col: 13
	stepsOld = 0;
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 51 col: 24
	for(i = 1; i <= N - 1 - 1; i++)
	{
		for(j = 1; j <= N - 1 - 1; j++)
		{
			uOld[i][j] = 0.0;
		}
	}
// ITERATION t file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 43 - 56 col: 3
MET3:;
	t = t + 1;
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 53 col: 22
	for(i = 1; i <= N - 1 - 1; i++)
	{
		for(j = 1; j <= N - 1 - 1; j++)
		{
			u[i][j] = (uOld[i - 1][j] + uOld[i + 1][j] + uOld[i][j - 1] + uOld[i][j + 1]) * 0.25;
		}
	}
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 54 col: 5
	steps = stepsOld + 1;
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 55 col: 15
	Total = fabs(u[2-1][2-1] - uOld[2-1][2-1]);
	for(i = 2; i <= N - 1; i++)
	{
		for(j = 2; j <= N - 1; j++)
		{
			Tmp = fabs(u[i-1][j-1] - uOld[i-1][j-1]);
			if(Total < Tmp) 
			{
				Total = Tmp;
			}
		}
	}
	if(steps >= MaxSteps || Total < Tol) 
		goto MET4;
	for(i = 0; i <= N - 1; i++)
	{
		for(j = 0; j <= N - 1; j++)
		{
			uOld[i][j] = u[i][j];
		}
	}
	stepsOld = steps;
	goto MET3;
// END ITERATION t file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 43 - 56 col: 3
MET4:;
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 58 col: 19
	for(i = 0; i <= M - 1; i++)
	{
		p[i] = (i+1) % 7 * 10.0;
	}
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 59 col: 19
	for(i = 0; i <= M - 1; i++)
	{
		q[i] = (i+1) % 5 * 20.0 + 3.0;
	}
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 60 col: 3
	Relax(p, r1, &n1);
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 61 col: 3
	Relax(q, r2, &n2);
// Operator file: /work/wt/i34/tests/e2e/cases/cudaiter.hop line: 63 col: 10
	fprintf(stdout,"steps=%6d\n",steps);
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
