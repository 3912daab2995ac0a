// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
#include <omp.h>
// Generated from shortloops.hop
// Target type: C OpenMP
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART ShortLoops
C $DIR OPTIONS: copenmp nodebug 
C $DIR {"shortloops.hop", 7, 0}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define Few 15
#define Many 16
int main(int argc, char **argv)
{
	static double s[Few],l[Many],p[3][5],t[Few];
	int i,j,i4;
	double sumS,Total,sumL,Total1,sumP,Total2,Tmp,Total3;

// Operator file: shortloops.hop line: 16 col: 16
	for(i = 0; i <= Few - 1; i++)
	{
		s[i] = (i+1) * 0.5;
	}
	#pragma omp parallel
	{
// Operator file: shortloops.hop line: 17 col: 16
		#pragma omp for nowait
		for(i = 0; i <= Many - 1; i++)
		{
			l[i] = (i+1) * 0.25;
		}
		#pragma omp single private(i, j)
		{
// Operator file: shortloops.hop line: 18 col: 16
			for(i = 0; i <= 2; i++)
			{
				for(j = 0; j <= 4; j++)
				{
					p[i][j] = i+1 + (j+1) * 0.5;
				}
			}
// Operator file: shortloops.hop line: 19 col: 3
			Total = 0.0;
			for(i = 0; i <= Few - 1; i++)
			{
				Total = Total + s[i];
			}
			sumS = Total;
// Operator file: shortloops.hop line: 20 col: 3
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
// Operator file: shortloops.hop line: 21 col: 3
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
// Operator file: shortloops.hop line: 22 col: 16
		#pragma omp for private(i4, Total3)
		for(i = 0; i <= Few - 1; i++)
		{
			Total3 = 0.0;
			for(i4 = 0; i4 <= Many - 1; i4++)
			{
				Total3 = Total3 + l[i4] * (i4+1);
			}
			t[i] = s[i] + Total3;
		}
		#pragma omp single private(i)
		{
// Operator file: shortloops.hop line: 23 col: 10
			fprintf(stdout,"sumS=%10.3f\n",sumS);
// Operator file: shortloops.hop line: 24 col: 10
			fprintf(stdout,"sumL=%10.3f\n",sumL);
// Operator file: shortloops.hop line: 25 col: 10
			fprintf(stdout,"sumP=%10.3f\n",sumP);
// Operator file: shortloops.hop line: 26 col: 10
			fprintf(stdout,"t=\n");
			for(i = 0; i <= Few - 1; i++)
			{
				fprintf(stdout, " %10.3f", t[i]);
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
