// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
#include <omp.h>
// Generated from shortloops.hop
// Target type: C OpenMP
extern void Tail(int , double *, double *);
/*
C $DIR CONFIG INFORMATION
C $DIR PART Tail
C $DIR OPTIONS: copenmp nodebug 
C $DIR {"shortloops.hop", 10, 2, I n, D x(k=1:n), D s}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define INDEX(arr, i1, n1)  arr[i1]
#define Few 15
#define Many 16
void Tail(int n, double *x, double *s)
{
	double Total;
	int k;

// Operator file: shortloops.hop line: 16 col: 3
	Total = 0.0;
	#pragma omp parallel
	{
		#pragma omp for reduction(+: Total)
		for(k = 0; k <= n - 1; k++)
		{
			Total = Total + INDEX(x,k,(n)) * (k+1);
		}
		#pragma omp single nowait
		{
			*s = Total;
		}
	}
}
#undef INDEX
#undef Few
#undef Many
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART ShortLoops
C $DIR OPTIONS: copenmp nodebug 
C $DIR {"shortloops.hop", 19, 0}
C $DIR proc:
C $DIR Weight
C $DIR {"shortloops.hop", 35, 2, D s, I i, D Weight}
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define Few 15
#define Many 16
extern double Weight(double , int );
int main(int argc, char **argv)
{
	static double s[Few],l[Many],p[3][5],t[Few],w[Few];
	int i,j,i4;
	double sumS,Total,sumL,Total1,sumP,Total2,Tmp,Total3;

// Operator file: shortloops.hop line: 28 col: 16
	for(i = 0; i <= Few - 1; i++)
	{
		s[i] = (i+1) * 0.5;
	}
	#pragma omp parallel
	{
// Operator file: shortloops.hop line: 29 col: 16
		#pragma omp for nowait
		for(i = 0; i <= Many - 1; i++)
		{
			l[i] = (i+1) * 0.25;
		}
		#pragma omp single private(i, j)
		{
// Operator file: shortloops.hop line: 30 col: 16
			for(i = 0; i <= 2; i++)
			{
				for(j = 0; j <= 4; j++)
				{
					p[i][j] = i+1 + (j+1) * 0.5;
				}
			}
// Operator file: shortloops.hop line: 31 col: 3
			Total = 0.0;
			for(i = 0; i <= Few - 1; i++)
			{
				Total = Total + s[i];
			}
			sumS = Total;
// Operator file: shortloops.hop line: 32 col: 3
			Total1 = 0.0;
		}
		#pragma omp for reduction(+: Total1)
		for(i = 0; i <= Many - 1; i++)
		{
			Total1 = Total1 + l[i];
		}
		#pragma omp single private(i, j) nowait
		{
			sumL = Total1;
// Operator file: shortloops.hop line: 33 col: 3
			Total2 = p[0][0];
			for(i = 0; i <= 2; i++)
			{
				for(j = 0; j <= 4; j++)
				{
					Tmp = p[i][j];
					if(Total2 < Tmp) 
					{
						Total2 = Tmp;
					}
				}
			}
			sumP = Total2;
		}
// Operator file: shortloops.hop line: 34 col: 16
		#pragma omp for private(i4, Total3) nowait
		for(i = 0; i <= Few - 1; i++)
		{
			Total3 = 0.0;
			for(i4 = 0; i4 <= Many - 1; i4++)
			{
				Total3 = Total3 + l[i4] * (i4+1);
			}
			t[i] = s[i] + Total3;
		}
// Operator file: shortloops.hop line: 35 col: 16
		#pragma omp for
		for(i = 0; i <= Few - 1; i++)
		{
			w[i] = Weight(s[i], i+1);
		}
		#pragma omp single private(i)
		{
// Operator file: shortloops.hop line: 36 col: 10
			fprintf(stdout,"sumS=%10.3f\n",sumS);
// Operator file: shortloops.hop line: 37 col: 10
			fprintf(stdout,"sumL=%10.3f\n",sumL);
// Operator file: shortloops.hop line: 38 col: 10
			fprintf(stdout,"sumP=%10.3f\n",sumP);
// Operator file: shortloops.hop line: 39 col: 10
			fprintf(stdout,"t=\n");
			for(i = 0; i <= Few - 1; i++)
			{
				fprintf(stdout, " %10.3f", t[i]);
				if((i+1)%8==0 || i==Few - 1) fprintf(stdout, "\n");
			}
			fprintf(stdout,"\n");
// Operator file: shortloops.hop line: 40 col: 10
			fprintf(stdout,"w=\n");
			for(i = 0; i <= Few - 1; i++)
			{
				fprintf(stdout, " %10.3f", w[i]);
				if((i+1)%8==0 || i==Few - 1) fprintf(stdout, "\n");
			}
			fprintf(stdout,"\n");
		}
	}
	argc; argv;
	return 0;
}
#undef Few
#undef Many
