// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
#include <omp.h>
// Generated from heatstep.hop
// Target type: C OpenMP
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART HeatStep
C $DIR OPTIONS: copenmp nodebug 
C $DIR {"heatstep.hop", 6, 0}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 18
#define Steps 5
int main(int argc, char **argv)
{
	int t,stepsOld,steps,i,s,countOld,count;
	static double uOld[N],u[N],vOld[N],v[N];
	int ExitCnd,ExitCnd1,ExitCnd2;
	double probe;

	t = 0;
// Boundary values of ITERATION t file: heatstep.hop line: 16 - 27 col: 3
// Operator file: heatstep.hop line: 18 col: 23
	u[0] = 1.0;
	uOld[0] = u[0];
// Operator file: heatstep.hop line: 19 col: 24
	u[N - 1] = 0.0;
	uOld[N - 1] = u[N - 1];
// Initial values of ITERATION t file: heatstep.hop line: 16 - 27 col: 3
// Operator file: heatstep.hop line: 21 col: 13
	stepsOld = 0;
	#pragma omp parallel
	{
// Operator file: heatstep.hop line: 22 col: 24
		#pragma omp for
		for(i = 1; i <= N - 1 - 1; i++)
		{
			uOld[i] = 0.0;
		}
	}
	#pragma omp parallel
	{
// ITERATION t file: heatstep.hop line: 16 - 27 col: 3
		#pragma omp master
		{
			t = t + 1;
		}
		#pragma omp barrier
MET1:;
// Operator file: heatstep.hop line: 24 col: 22
		#pragma omp for nowait
		for(i = 1; i <= N - 1 - 1; i++)
		{
			u[i] = uOld[i] + 0.25 * (uOld[i - 1] - 2.0 * uOld[i] + uOld[i + 1]);
		}
		#pragma omp master
		{
// Operator file: heatstep.hop line: 25 col: 5
			steps = stepsOld + 1;
// Operator file: heatstep.hop line: 26 col: 15
			ExitCnd = steps >= Steps;
			if(!(ExitCnd)) 
			{
				stepsOld = steps;
				t = t + 1;
			}
		}
		#pragma omp barrier
		if(ExitCnd) 
			goto MET2;
// Operator file: heatstep.hop line: 24 col: 22
		#pragma omp for nowait
		for(i = 1; i <= N - 1 - 1; i++)
		{
			uOld[i] = u[i] + 0.25 * (u[i - 1] - 2.0 * u[i] + u[i + 1]);
		}
// Operator file: heatstep.hop line: 25 col: 5
		#pragma omp master
		{
			steps = stepsOld + 1;
// Operator file: heatstep.hop line: 26 col: 15
			ExitCnd1 = steps >= Steps;
			if(!(ExitCnd1)) 
			{
				stepsOld = steps;
				t = t + 1;
			}
		}
		#pragma omp barrier
		if(ExitCnd1) 
			goto MET3;
		goto MET1;
MET3:;
		#pragma omp for nowait
		for(i = 0; i <= N - 1; i++)
		{
			u[i] = uOld[i];
		}
// END ITERATION t file: heatstep.hop line: 16 - 27 col: 3
MET2:;
	}
	s = 0;
// Initial values of ITERATION s file: heatstep.hop line: 29 - 37 col: 3
// Operator file: heatstep.hop line: 30 col: 13
	countOld = 0;
	#pragma omp parallel
	{
// Operator file: heatstep.hop line: 31 col: 23
		#pragma omp for
		for(i = 0; i <= N - 1; i++)
		{
			vOld[i] = u[i] + (i+1);
		}
	}
	#pragma omp parallel
	{
// ITERATION s file: heatstep.hop line: 29 - 37 col: 3
MET4:;
		#pragma omp master
		{
			s = s + 1;
		}
		#pragma omp barrier
// Operator file: heatstep.hop line: 33 col: 22
		#pragma omp for nowait
		for(i = 1; i <= N - 1 - 1; i++)
		{
			v[i] = 0.5 * (vOld[i - 1] + vOld[i + 1]);
		}
		#pragma omp master
		{
// Operator file: heatstep.hop line: 34 col: 5
			count = countOld + 1;
		}
		#pragma omp barrier
		#pragma omp master
		{
// Operator file: heatstep.hop line: 35 col: 5
			probe = v[2-1];
// Operator file: heatstep.hop line: 36 col: 15
			ExitCnd2 = count >= Steps || probe < 0.0;
		}
		#pragma omp barrier
		if(ExitCnd2) 
			goto MET5;
		#pragma omp for nowait
		for(i = 0; i <= N - 1; i++)
		{
			vOld[i] = v[i];
		}
		#pragma omp master
		{
			countOld = count;
		}
		#pragma omp barrier
		goto MET4;
// END ITERATION s file: heatstep.hop line: 29 - 37 col: 3
MET5:;
	}
// Operator file: heatstep.hop line: 38 col: 10
	fprintf(stdout,"probe=%10.4f\n",probe);
	argc; argv;
	return 0;
}
#undef N
#undef Steps
