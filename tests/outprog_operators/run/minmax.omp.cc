// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
#include <omp.h>
// Generated from minmax.hop
// Target type: C OpenMP
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART MinMax
C $DIR OPTIONS: copenmp nodebug 
C $DIR {"minmax.hop", 3, 0}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
int main(int argc, char **argv)
{
	static float x[8],y[8];
	int i,countTail,Total;
	float lowTail,Total1,Tmp,highHead,Total2,Tmp3,highPos,Total4,Tmp5,lowNonPos,Total6,Tmp7,sumTail,Total8;

	#pragma omp parallel
	{
// Operator file: minmax.hop line: 12 col: 16
		#pragma omp for nowait
		for(i = 0; i <= 7; i++)
		{
			x[i] = (i+1) * (i+1) - 6.0f * (i+1);
		}
		#pragma omp single
		{
// Operator file: minmax.hop line: 18 col: 3
			Total = 0;
		}
		#pragma omp for reduction(+: Total)
		for(i = 0; i <= 7; i++)
		{
			if(i+1 > 5) 
			{
				Total = Total + 1;
			}
		}
		#pragma omp single
		{
			countTail = Total;
// Operator file: minmax.hop line: 13 col: 3
			Total1 = HUGE_VALF;
		}
		#pragma omp for private(Tmp), reduction(min: Total1)
		for(i = 0; i <= 7; i++)
		{
			if(i+1 > 5) 
			{
				Tmp = x[i];
				if(Total1 > Tmp) 
				{
					Total1 = Tmp;
				}
			}
		}
		#pragma omp single
		{
			lowTail = Total1;
// Operator file: minmax.hop line: 14 col: 3
			Total2 = -HUGE_VALF;
		}
		#pragma omp for private(Tmp3), reduction(max: Total2)
		for(i = 0; i <= 7; i++)
		{
			if(!(i+1 > 5)) 
			{
				Tmp3 = x[i];
				if(Total2 < Tmp3) 
				{
					Total2 = Tmp3;
				}
			}
		}
		#pragma omp single
		{
			highHead = Total2;
// Operator file: minmax.hop line: 15 col: 3
			Total4 = -HUGE_VALF;
		}
		#pragma omp for private(Tmp5), reduction(max: Total4)
		for(i = 0; i <= 7; i++)
		{
			if(x[i] > 0.0f) 
			{
				Tmp5 = x[i];
				if(Total4 < Tmp5) 
				{
					Total4 = Tmp5;
				}
			}
		}
		#pragma omp single
		{
			highPos = Total4;
// Operator file: minmax.hop line: 16 col: 3
			Total6 = HUGE_VALF;
		}
		#pragma omp for private(Tmp7), reduction(min: Total6)
		for(i = 0; i <= 7; i++)
		{
			if(!(x[i] > 0.0f)) 
			{
				Tmp7 = x[i];
				if(Total6 > Tmp7) 
				{
					Total6 = Tmp7;
				}
			}
		}
		#pragma omp single
		{
			lowNonPos = Total6;
// Operator file: minmax.hop line: 17 col: 3
			Total8 = 0.0;
		}
		#pragma omp for reduction(+: Total8)
		for(i = 0; i <= 7; i++)
		{
			if(i+1 > 5) 
			{
				Total8 = Total8 + x[i];
			}
		}
		#pragma omp single nowait
		{
			sumTail = Total8;
		}
// Operator file: minmax.hop line: 19 col: 19
		#pragma omp for nowait
		for(i = 0; i <= 7; i++)
		{
			if(i+1 > 5) 
			{
				y[i] = x[i] * 2.0f;
			}
		}
// Operator file: minmax.hop line: 20 col: 19
		#pragma omp for nowait
		for(i = 0; i <= 7; i++)
		{
			if(!(i+1 > 5)) 
			{
				y[i] = 0.0f - x[i];
			}
		}
		#pragma omp single
		{
// Operator file: minmax.hop line: 27 col: 10
			fprintf(stdout,"countTail=%5d\n",countTail);
		}
		#pragma omp single private(i)
		{
// Operator file: minmax.hop line: 22 col: 10
			fprintf(stdout,"lowTail=%9.3f\n",lowTail);
// Operator file: minmax.hop line: 23 col: 10
			fprintf(stdout,"highHead=%9.3f\n",highHead);
// Operator file: minmax.hop line: 24 col: 10
			fprintf(stdout,"highPos=%9.3f\n",highPos);
// Operator file: minmax.hop line: 25 col: 10
			fprintf(stdout,"lowNonPos=%9.3f\n",lowNonPos);
// Operator file: minmax.hop line: 26 col: 10
			fprintf(stdout,"sumTail=%9.3f\n",sumTail);
// Operator file: minmax.hop line: 28 col: 10
			fprintf(stdout,"y=\n");
			for(i = 0; i <= 7; i++)
			{
				fprintf(stdout, " %9.3f", y[i]);
				if((i+1)%8==0 || i==7) fprintf(stdout, "\n");
			}
			fprintf(stdout,"\n");
		}
	}
	argc; argv;
	return 0;
}
