// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
// Generated from units.hop
// Target type: CSEQ
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART main
C $DIR OPTIONS: cseq nodebug 
C $DIR {"units.hop", 12, 2, R X(i=1:10, j=1:20), I n, R R, and a descrip
C tor long enough to be cut into two comment lines of the block}
C $DIR END OF CONFIG INFORMATION
*/
#define N 10
#define M 20
extern void Smooth(float (*)[M], int , float *);
extern double Norm(float *);
int main(int argc, char **argv)
{
	static float A[N][M],B[10][5],T1[100][100],T2[10];
	float x = 2.5f;
	double s = 0.0;
	int i,j;
	int done = 0;
	float *row,(*T3)[20];

	T3=(float(*)[20])T1;
	T1[0][0] = 1.0f;
	T2[0] = 2.0f;
	T3[0][0] = T2[0];
	for(i = 1; i <= N; i++)
	{
		for(j = 1; j <= M; j++)
		{
			A[i-1][j-1] = i * j * x;
		}
	}
	Smooth(A, N, &x);
	s = Norm(A[0]);
	row = A[1];
	s = s + (A[0][0] + A[0][1] + A[0][2]) * (A[1][0] - A[1][1] - row[2]) / (B[0][0] + B[1][1] + B[2][2] + B[3][3]) - T1[0][
		0] * T2[0] * T3[0][0] + 1.5E-3 * s;
	if(!done) 
	{
		done = 1;
	}
	argc; argv;
	return 0;
}
#undef N
#undef M
/*
C $DIR CONFIG INFORMATION
C $DIR PART Smooth
C $DIR OPTIONS: cseq nodebug 
C $DIR {"units.hop", 12, 2, R X(i=1:10, j=1:20), I n, R R, and a descrip
C tor long enough to be cut into two comment lines of the block}
C $DIR END OF CONFIG INFORMATION
*/
#define N 10
#define M 20
#define K 3.0f
void Smooth(float (*X)[M], int n, float *R)
{
	int i;

	for(i = 1; i <= n; i++)
	{
		*R = *R + X[i-1][0] * K;
	}
}
#undef N
#undef M
#undef K
/*
C $DIR CONFIG INFORMATION
C $DIR PART Norm
C $DIR OPTIONS: cseq nodebug 
C $DIR {"units.hop", 12, 2, R X(i=1:10, j=1:20), I n, R R, and a descrip
C tor long enough to be cut into two comment lines of the block}
C $DIR END OF CONFIG INFORMATION
*/
#define N 10
double Norm(float *V)
{
	double Result = 0.0;
	int i;

	for(i = 1; i <= N; i++)
	{
		Result = Result + V[i-1] * V[i-1];
	}
	Result = sqrt(Result);
	return Result;
}
#undef N
/*
C $DIR CONFIG INFORMATION
C $DIR PART Scale
C $DIR OPTIONS: cseq nodebug 
C $DIR {"units.hop", 12, 2, R X(i=1:10, j=1:20), I n, R R, and a descrip
C tor long enough to be cut into two comment lines of the block}
C $DIR END OF CONFIG INFORMATION
*/
#define INDEX(arr, i1,i2, n1,n2)  arr[(i1)*(n2) + i2]
void Scale(float *Y, int m, float (**Q)[5])
{
	int i,j;

	for(i = 1; i <= 4; i++)
	{
		for(j = 1; j <= m; j++)
		{
			INDEX(Y, i-1,j-1, 4,m) = (*Q)[i-1][j-1] * 2.0f;
		}
	}
}
#undef INDEX
