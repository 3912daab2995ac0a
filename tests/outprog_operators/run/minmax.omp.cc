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
	int i,countTail,Total,First,First4,First7,First10;
	float lowTail,Total1,Tmp,highHead,Total2,Tmp3,highPos,Total5,Tmp6,lowNonPos,Total8,Tmp9,sumTail,Total11;

// Operator file: minmax.hop line: 12 col: 16
	for(i = 0; i <= 7; i++)
	{
		x[i] = (i+1) * (i+1) - 6.0f * (i+1);
	}
// Operator file: minmax.hop line: 18 col: 3
	Total = 0;
	for(i = 0; i <= 7; i++)
	{
		if(i+1 > 5) 
		{
			Total = Total + 1;
		}
	}
	countTail = Total;
// Operator file: minmax.hop line: 13 col: 3
	First = 1;
	for(i = 0; i <= 7; i++)
	{
		if(i+1 > 5) 
		{
			Tmp = x[i];
			if(First == 1 || Total1 > Tmp) 
			{
				Total1 = Tmp;
				First = 0;
			}
		}
	}
	lowTail = Total1;
// Operator file: minmax.hop line: 14 col: 3
	First4 = 1;
	for(i = 0; i <= 7; i++)
	{
		if(!(i+1 > 5)) 
		{
			Tmp3 = x[i];
			if(First4 == 1 || Total2 < Tmp3) 
			{
				Total2 = Tmp3;
				First4 = 0;
			}
		}
	}
	highHead = Total2;
// Operator file: minmax.hop line: 15 col: 3
	First7 = 1;
	for(i = 0; i <= 7; i++)
	{
		if(x[i] > 0.0f) 
		{
			Tmp6 = x[i];
			if(First7 == 1 || Total5 < Tmp6) 
			{
				Total5 = Tmp6;
				First7 = 0;
			}
		}
	}
	highPos = Total5;
// Operator file: minmax.hop line: 16 col: 3
	First10 = 1;
	for(i = 0; i <= 7; i++)
	{
		if(!(x[i] > 0.0f)) 
		{
			Tmp9 = x[i];
			if(First10 == 1 || Total8 > Tmp9) 
			{
				Total8 = Tmp9;
				First10 = 0;
			}
		}
	}
	lowNonPos = Total8;
// Operator file: minmax.hop line: 17 col: 3
	Total11 = 0.0;
	for(i = 0; i <= 7; i++)
	{
		if(i+1 > 5) 
		{
			Total11 = Total11 + x[i];
		}
	}
	sumTail = Total11;
// Operator file: minmax.hop line: 19 col: 19
	for(i = 0; i <= 7; i++)
	{
		if(i+1 > 5) 
		{
			y[i] = x[i] * 2.0f;
		}
	}
// Operator file: minmax.hop line: 20 col: 19
	for(i = 0; i <= 7; i++)
	{
		if(!(i+1 > 5)) 
		{
			y[i] = 0.0f - x[i];
		}
	}
// Operator file: minmax.hop line: 27 col: 10
	fprintf(stdout,"countTail=%5d\n",countTail);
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
	argc; argv;
	return 0;
}
