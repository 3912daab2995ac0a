// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
// Generated from runtime.hop
// Target type: C
extern void Fill(int , float *);
/*
C $DIR CONFIG INFORMATION
C $DIR PART Fill
C $DIR OPTIONS: cseq nodebug 
C $DIR {"runtime.hop", 3, 1, I n, R x(i=1:n, j=1:3)}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define INDEX(arr, i1,i2, n1,n2)  arr[(i1)*(n2) + i2]
void Fill(int n, float *x)
{
	int i,j;

// Operator file: runtime.hop line: 8 col: 16
	for(i = 0; i <= n - 1; i++)
	{
		for(j = 0; j <= 2; j++)
		{
			INDEX(x,i,j,(n),(3)) = (i+1) * 10 + (j+1);
		}
	}
}
#undef INDEX
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART RunTime
C $DIR OPTIONS: cseq nodebug 
C $DIR {"runtime.hop", 11, 0}
C $DIR proc:
C $DIR Fill
C $DIR {"runtime.hop", 15, 1, I , R a(i=1:2, j=1:3)}
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
int main(int argc, char **argv)
{
	static float a[2][3];
	int i,j;

// Operator file: runtime.hop line: 15 col: 3
	Fill(2, &a[0][0]);
// Operator file: runtime.hop line: 16 col: 10
	fprintf(stdout,"a=\n");
	for(i = 0; i <= 1; i++)
	{
		for(j = 0; j <= 2; j++)
		{
			fprintf(stdout, " %15.8e", a[i][j]);
		}
	}
	fprintf(stdout,"\n");
	argc; argv;
	return 0;
}
