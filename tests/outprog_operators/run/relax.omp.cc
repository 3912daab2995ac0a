// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
#include <omp.h>
// Generated from relax.hop
// Target type: C OpenMP
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART Relax
C $DIR OPTIONS: copenmp nodebug 
C $DIR {"relax.hop", 6, 0}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 6
#define Tol 0.01
#define MaxSteps 500
int main(int argc, char **argv)
{
	int t,j,i,stepsOld,steps;
	static double uOld[N][N],u[N][N];
	double Total,Tmp,change,Total1,Tmp2;
	int ExitCnd,ExitCnd3;

	t = 0;
// Boundary values of ITERATION t file: relax.hop line: 19 - 33 col: 3
// Operator file: relax.hop line: 21 col: 22
	for(j = 0; j <= N - 1; j++)
	{
		u[0][j] = 100.0;
		uOld[0][j] = u[0][j];
	}
// Operator file: relax.hop line: 22 col: 25
	for(j = 0; j <= N - 1; j++)
	{
		u[N - 1][j] = 0.0;
		uOld[N - 1][j] = u[N - 1][j];
	}
// Operator file: relax.hop line: 23 col: 23
	for(i = 1; i <= N - 1 - 1; i++)
	{
		u[i][0] = 50.0 - (i+1);
		uOld[i][0] = u[i][0];
	}
// Operator file: relax.hop line: 24 col: 23
	for(i = 1; i <= N - 1 - 1; i++)
	{
		u[i][N - 1] = 20.0 + (i+1) * N;
		uOld[i][N - 1] = u[i][N - 1];
	}
// Initial values of ITERATION t file: relax.hop line: 19 - 33 col: 3
// Operator file: relax.hop line: 26 col: 13
	stepsOld = 0;
	#pragma omp parallel
	{
// Operator file: relax.hop line: 27 col: 24
		#pragma omp for private(j)
		for(i = 1; i <= N - 1 - 1; i++)
		{
			for(j = 1; j <= N - 1 - 1; j++)
			{
				uOld[i][j] = 0.0;
			}
		}
	}
	#pragma omp parallel
	{
// ITERATION t file: relax.hop line: 19 - 33 col: 3
		#pragma omp master
		{
			t = t + 1;
			Total = -HUGE_VAL;
		}
		#pragma omp barrier
MET1:;
// Operator file: relax.hop line: 29 col: 22
		#pragma omp for private(j, Tmp), reduction(max: Total)
		for(i = 1; i <= N - 1 - 1; i++)
		{
			for(j = 1; j <= N - 1 - 1; j++)
			{
				u[i][j] = (uOld[i - 1][j] + uOld[i + 1][j] + uOld[i][j - 1] + uOld[i][j + 1]) * 0.25;
				Tmp = fabs(u[i][j] - uOld[i][j]);
				if(Total < Tmp) 
				{
					Total = Tmp;
				}
			}
		}
		#pragma omp master
		{
// Operator file: relax.hop line: 30 col: 5
			steps = stepsOld + 1;
// Operator file: relax.hop line: 31 col: 5
			change = Total;
// Operator file: relax.hop line: 32 col: 15
			ExitCnd = steps >= MaxSteps || change < Tol;
			if(!(ExitCnd)) 
			{
				stepsOld = steps;
				t = t + 1;
				Total1 = -HUGE_VAL;
			}
		}
		#pragma omp barrier
		if(ExitCnd) 
			goto MET2;
// Operator file: relax.hop line: 29 col: 22
		#pragma omp for private(j, Tmp2), reduction(max: Total1)
		for(i = 1; i <= N - 1 - 1; i++)
		{
			for(j = 1; j <= N - 1 - 1; j++)
			{
				uOld[i][j] = (u[i - 1][j] + u[i + 1][j] + u[i][j - 1] + u[i][j + 1]) * 0.25;
				Tmp2 = fabs(uOld[i][j] - u[i][j]);
				if(Total1 < Tmp2) 
				{
					Total1 = Tmp2;
				}
			}
		}
// Operator file: relax.hop line: 30 col: 5
		#pragma omp master
		{
			steps = stepsOld + 1;
// Operator file: relax.hop line: 31 col: 5
			change = Total1;
// Operator file: relax.hop line: 32 col: 15
			ExitCnd3 = steps >= MaxSteps || change < Tol;
			if(!(ExitCnd3)) 
			{
				stepsOld = steps;
				t = t + 1;
				Total = -HUGE_VAL;
			}
		}
		#pragma omp barrier
		if(ExitCnd3) 
			goto MET3;
		goto MET1;
MET3:;
		#pragma omp for private(j) nowait
		for(i = 0; i <= N - 1; i++)
		{
			for(j = 0; j <= N - 1; j++)
			{
				u[i][j] = uOld[i][j];
			}
		}
// END ITERATION t file: relax.hop line: 19 - 33 col: 3
MET2:;
	}
// Operator file: relax.hop line: 35 col: 10
	fprintf(stdout,"steps=%6d\n",steps);
// Operator file: relax.hop line: 36 col: 10
	fprintf(stdout,"u=\n");
	for(i = 0; i <= N - 1; i++)
	{
		for(j = 0; j <= N - 1; j++)
		{
			fprintf(stdout, " %12.5f", u[i][j]);
			if((j+1)%6==0 || j==N - 1) fprintf(stdout, "\n");
		}
	}
	fprintf(stdout,"\n");
	argc; argv;
	return 0;
}
#undef N
#undef Tol
#undef MaxSteps
