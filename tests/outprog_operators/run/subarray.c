// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
// Generated from subarray.hop
// Target type: C
extern void Scale(float *, float *);
/*
C $DIR CONFIG INFORMATION
C $DIR PART Scale
C $DIR OPTIONS: cseq nodebug 
C $DIR {"subarray.hop", 5, 1, R x(i=1:4), R y(i=1:4)}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 4
void Scale(float *x, float *y)
{
	int i;

// Operator file: subarray.hop line: 9 col: 16
	for(i = 0; i <= N - 1; i++)
	{
		y[i] = x[i] * 2.0f + (i+1);
	}
}
#undef N
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART SubArray
C $DIR OPTIONS: cseq nodebug 
C $DIR {"subarray.hop", 12, 0}
C $DIR proc:
C $DIR Scale
C $DIR {"subarray.hop", 19, 1, R g(i=5:8), R h(i=5:8)}
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 4
int main(int argc, char **argv)
{
	static float g[2 * N],h[2 * N],g1[2 * N-(N + 1)+1],h2[2 * N-(N + 1)+1];
	int i;

// Operator file: subarray.hop line: 18 col: 16
	for(i = 0; i <= 2 * N - 1; i++)
	{
		g[i] = (i+1) * 1.0f;
	}
// Operator file: subarray.hop line: 19 col: 3
	for(i = N + 1 - 1; i <= 2 * N - 1; i++)
	{
		g1[i-4] = g[i];
	}
	Scale(g1, h2);
	for(i = N + 1 - 1; i <= 2 * N - 1; i++)
	{
		h[i] = h2[i-4];
	}
// Operator file: subarray.hop line: 20 col: 20
	for(i = 0; i <= N - 1; i++)
	{
		h[i] = 0.0f - g[i];
	}
// Operator file: subarray.hop line: 21 col: 10
	fprintf(stdout,"h=\n");
	for(i = 0; i <= 2 * N - 1; i++)
	{
		fprintf(stdout, " %9.3f", h[i]);
		if((i+1)%8==0 || i==2 * N - 1) fprintf(stdout, "\n");
	}
	fprintf(stdout,"\n");
	argc; argv;
	return 0;
}
#undef N
