// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
// Generated from statements.hop
// Target type: CSEQ
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART main
C $DIR OPTIONS: cseq nodebug 
C $DIR {"statements.hop", 12, 2, R X(i=1:10, j=1:20), I n, R R, and a de
C scriptor long enough to be cut into two comment lines of the block}
C $DIR END OF CONFIG INFORMATION
*/
#define N 8
extern void Work();
int main(int argc, char **argv)
{
	int i,j,n;
	float x,y;
	float *V,(*W)[8],*p;

	V = (float(*))calloc((100), sizeof(float));
	W = (float(*)[8])calloc((N)*(8), sizeof(float));
	p = (float(*))calloc(1, sizeof(float));
	n = 0;
	x = 0.5f;
	y = 0.0f;
	for(i = 1; i <= 100; i += 2)
	{
		V[i-1] = x * i;
	}
	for(j = N - 1; j >= 0; j--)
	{
		W[j][0] = V[j];
	}
	if(x > y) 
	{
		y = x;
	}
	else
	{
		x = y;
	}
	if(!(x < y)) 
	{
		*p = x;
	}
	if(x > 0) 
		y = x;
MET1:;
	n = (n + 3)%(N * 2);
	if(n == 0) 
		goto MET2;
	if(n < N) 
		goto MET1;
MET2:;
	Work();
	printf(
		"a literal that is long enough to pass the end of the line, with commas, (brackets) and pluses + minuses - to be kept whole: %d %f\n"
		, n, x);
	x = V[0] * V[1] + V[2] * V[3] - V[4] / V[5] + W[0][0] * W[1][1] - W[2][2] / W[3][3] + x * y + 1.5E-3f * p[0] + V[6] *
		 V[7] * V[8] * V[9] - x / y;
	x += V[10] * V[11] * V[12] * V[13] * V[14] * V[15] * V[16] * V[17] * V[18] * V[19] * V[20] * V[21];
	p[0] -= V[10] * V[11] * V[12] * V[13] * V[14] * V[15] * V[16] * V[17] * V[18] * V[19] * V[20];
	free(V);
	free(W);
	free(p);
	argc; argv;
	return 0;
}
#undef N
/*
C $DIR CONFIG INFORMATION
C $DIR PART Work
C $DIR OPTIONS: cseq nodebug 
C $DIR {"statements.hop", 12, 2, R X(i=1:10, j=1:20), I n, R R, and a de
C scriptor long enough to be cut into two comment lines of the block}
C $DIR END OF CONFIG INFORMATION
*/
void Work(void)
{

}
