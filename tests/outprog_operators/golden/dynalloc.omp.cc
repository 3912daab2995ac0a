// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
#include <omp.h>
// Generated from dynalloc.hop
// Target type: C OpenMP
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART DynAlloc
C $DIR OPTIONS: copenmp nodebug 
C $DIR {"dynalloc.hop", 7, 0}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 16
int main(int argc, char **argv)
{
	float *v,*sOld,*s,*w;
	int i,t,kOld,k;
	int ExitCnd;
	float total,Total;

	#pragma omp parallel
	{
// Operator file: dynalloc.hop line: 13 col: 16
		#pragma omp master
		{
			v = (float(*))calloc((N), sizeof(float));
		}
		#pragma omp barrier
		#pragma omp for
		for(i = 0; i <= N - 1; i++)
		{
			v[i] = i+1;
		}
	}
	sOld = (float(*))calloc((N), sizeof(float));
	s = (float(*))calloc((N), sizeof(float));
	t = 0;
// Initial values of ITERATION t file: dynalloc.hop line: 14 - 22 col: 3
// Operator file: dynalloc.hop line: 15 col: 13
	kOld = 0;
	#pragma omp parallel
	{
// Operator file: dynalloc.hop line: 16 col: 20
		#pragma omp for
		for(i = 0; i <= N - 1; i++)
		{
			sOld[i] = v[i];
		}
	}
	#pragma omp parallel
	{
// ITERATION t file: dynalloc.hop line: 14 - 22 col: 3
MET1:;
		#pragma omp master
		{
			t = t + 1;
// Operator file: dynalloc.hop line: 18 col: 5
			k = kOld + 1;
		}
		#pragma omp barrier
// Operator file: dynalloc.hop line: 19 col: 18
		#pragma omp master
		{
			w = (float(*))calloc((N), sizeof(float));
		}
		#pragma omp barrier
		#pragma omp for
		for(i = 0; i <= N - 1; i++)
		{
			w[i] = sOld[i] + v[i];
		}
// Operator file: dynalloc.hop line: 20 col: 18
		#pragma omp for
		for(i = 0; i <= N - 1; i++)
		{
			s[i] = w[i] * 0.5f;
		}
		#pragma omp master
		{
			free(w);
		}
		#pragma omp barrier
		#pragma omp master
		{
// Operator file: dynalloc.hop line: 21 col: 15
			ExitCnd = t >= 3;
		}
		#pragma omp barrier
		if(ExitCnd) 
			goto MET2;
		#pragma omp for nowait
		for(i = 0; i <= N - 1; i++)
		{
			sOld[i] = s[i];
		}
		#pragma omp master
		{
			kOld = k;
		}
		#pragma omp barrier
		goto MET1;
// END ITERATION t file: dynalloc.hop line: 14 - 22 col: 3
MET2:;
	}
	free(v);
// Operator file: dynalloc.hop line: 23 col: 3
	Total = 0.0;
	#pragma omp parallel
	{
		#pragma omp for reduction(+: Total)
		for(i = 0; i <= N - 1; i++)
		{
			Total = Total + s[i];
		}
		#pragma omp master
		{
			total = Total;
		}
		#pragma omp barrier
		#pragma omp master
		{
			free(s);
			free(sOld);
		}
		#pragma omp barrier
		#pragma omp master
		{
// Operator file: dynalloc.hop line: 24 col: 10
			fprintf(stdout,"total=%15.8e\n",total);
		}
		#pragma omp barrier
	}
	argc; argv;
	return 0;
}
#undef N
