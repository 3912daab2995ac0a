// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
// Generated from loops.hop
// Target type: C
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART Loops
C $DIR OPTIONS: cseq nodebug 
C $DIR {"loops.hop", 5, 0}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 10
int main(int argc, char **argv)
{
	static float a[N],b[N],c[5];
	int i;

// Operator file: loops.hop line: 13 col: 16
	for(i = 0; i <= N - 1; i++)
	{
		a[i] = (i+1) * 2;
	}
// Operator file: loops.hop line: 14 col: 19
	for(i = 0; i <= N - 1 - 1; i++)
	{
		b[i] = a[i + 1];
	}
// Operator file: loops.hop line: 15 col: 19
	b[N - 1] = a[1-1];
// Operator file: loops.hop line: 16 col: 19
	for(i = 0; i <= 4; i++)
	{
		c[i] = a[(i+1) * 2-1] - b[i + 1];
	}
// Operator file: loops.hop line: 17 col: 10
	fprintf(stdout,"c=\n");
	for(i = 0; i <= 4; i++)
	{
		fprintf(stdout, " %15.8e", c[i]);
		if((i+1)%5==0 || i==4) fprintf(stdout, "\n");
	}
	fprintf(stdout,"\n");
	argc; argv;
	return 0;
}
#undef N
