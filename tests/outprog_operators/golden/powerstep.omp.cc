// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
#include <omp.h>
// Generated from powerstep.hop
// Target type: C OpenMP
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART PowerStep
C $DIR OPTIONS: copenmp nodebug 
C $DIR {"powerstep.hop", 6, 0}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 16
#define Steps 4
int main(int argc, char **argv)
{
	static double a[N][N],xOld[N],x[N],y[N];
	int i,j,t,stepsOld,steps;
	double Total,Total1,lambda,Total2,Total3;
	int ExitCnd,ExitCnd4;

	#pragma omp parallel
	{
// Operator file: powerstep.hop line: 15 col: 18
		#pragma omp for private(j)
		for(i = 0; i <= N - 1; i++)
		{
			for(j = 0; j <= N - 1; j++)
			{
				a[i][j] = 1.0 / (i+1 + (j+1) - 1);
			}
		}
	}
	t = 0;
// Initial values of ITERATION t file: powerstep.hop line: 16 - 25 col: 3
// Operator file: powerstep.hop line: 17 col: 13
	stepsOld = 0;
	#pragma omp parallel
	{
// Operator file: powerstep.hop line: 18 col: 22
		#pragma omp for
		for(i = 0; i <= N - 1; i++)
		{
			xOld[i] = 1.0;
		}
	}
	#pragma omp parallel
	{
// ITERATION t file: powerstep.hop line: 16 - 25 col: 3
		#pragma omp master
		{
			t = t + 1;
			Total = 0.0;
		}
		#pragma omp barrier
MET1:;
// Operator file: powerstep.hop line: 20 col: 20
		#pragma omp for private(j, Total1), reduction(+: Total)
		for(i = 0; i <= N - 1; i++)
		{
			Total1 = 0.0;
			for(j = 0; j <= N - 1; j++)
			{
				Total1 = Total1 + a[i][j] * xOld[j];
			}
			y[i] = Total1;
			Total = Total + y[i] * y[i];
		}
		#pragma omp master
		{
// Operator file: powerstep.hop line: 23 col: 5
			steps = stepsOld + 1;
// Operator file: powerstep.hop line: 21 col: 5
			lambda = sqrt(Total);
		}
		#pragma omp barrier
// Operator file: powerstep.hop line: 22 col: 20
		#pragma omp for nowait
		for(i = 0; i <= N - 1; i++)
		{
			x[i] = y[i] / lambda;
		}
		#pragma omp master
		{
// Operator file: powerstep.hop line: 24 col: 15
			ExitCnd = steps >= Steps;
			if(!(ExitCnd)) 
			{
				stepsOld = steps;
				t = t + 1;
				Total2 = 0.0;
			}
		}
		#pragma omp barrier
		if(ExitCnd) 
			goto MET2;
// Operator file: powerstep.hop line: 20 col: 20
		#pragma omp for private(j, Total3), reduction(+: Total2)
		for(i = 0; i <= N - 1; i++)
		{
			Total3 = 0.0;
			for(j = 0; j <= N - 1; j++)
			{
				Total3 = Total3 + a[i][j] * x[j];
			}
			y[i] = Total3;
			Total2 = Total2 + y[i] * y[i];
		}
// Operator file: powerstep.hop line: 23 col: 5
		#pragma omp master
		{
			steps = stepsOld + 1;
// Operator file: powerstep.hop line: 21 col: 5
			lambda = sqrt(Total2);
		}
		#pragma omp barrier
// Operator file: powerstep.hop line: 22 col: 20
		#pragma omp for nowait
		for(i = 0; i <= N - 1; i++)
		{
			xOld[i] = y[i] / lambda;
		}
		#pragma omp master
		{
// Operator file: powerstep.hop line: 24 col: 15
			ExitCnd4 = steps >= Steps;
			if(!(ExitCnd4)) 
			{
				stepsOld = steps;
				t = t + 1;
				Total = 0.0;
			}
		}
		#pragma omp barrier
		if(ExitCnd4) 
			goto MET3;
		goto MET1;
MET3:;
		#pragma omp for nowait
		for(i = 0; i <= N - 1; i++)
		{
			x[i] = xOld[i];
		}
// END ITERATION t file: powerstep.hop line: 16 - 25 col: 3
MET2:;
	}
// Operator file: powerstep.hop line: 26 col: 10
	fprintf(stdout,"lambda=%14.10f\n",lambda);
	argc; argv;
	return 0;
}
#undef N
#undef Steps
