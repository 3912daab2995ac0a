// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
#include <omp.h>
// Generated from function.hop
// Target type: C OpenMP
extern float Cube(float );
/*
C $DIR CONFIG INFORMATION
C $DIR PART Cube
C $DIR OPTIONS: copenmp nodebug 
C $DIR {"function.hop", 3, 1, R v, R }
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 4
float Cube(float v)
{
	float Result;

// Operator file: function.hop line: 6 col: 3
	Result = v * v * v;
	return Result;
}
#undef N
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART Fn
C $DIR OPTIONS: copenmp nodebug 
C $DIR {"function.hop", 9, 0}
C $DIR proc:
C $DIR Cube
C $DIR {"function.hop", 15, 1, R a, R Cube;"function.hop", 16, 1, R a, R
C  Cube}
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 4
int main(int argc, char **argv)
{
	static float a[N],b[N];
	int i;
	float s,Total;

// Operator file: function.hop line: 14 col: 16
	for(i = 0; i <= N - 1; i++)
	{
		a[i] = i+1;
	}
// Operator file: function.hop line: 15 col: 16
	for(i = 0; i <= N - 1; i++)
	{
		b[i] = Cube(a[i]) + 1;
	}
// Operator file: function.hop line: 16 col: 3
	Total = 0.0;
	for(i = 0; i <= N - 1; i++)
	{
		Total = Total + Cube(a[i]);
	}
	s = Total;
// Operator file: function.hop line: 17 col: 10
	fprintf(stdout,"b=\n");
	for(i = 0; i <= N - 1; i++)
	{
		fprintf(stdout, " %8.1f", b[i]);
		if((i+1)%10==0 || i==N - 1) fprintf(stdout, "\n");
	}
	fprintf(stdout,"\n");
// Operator file: function.hop line: 18 col: 10
	fprintf(stdout,"s=%8.1f\n",s);
	argc; argv;
	return 0;
}
#undef N
