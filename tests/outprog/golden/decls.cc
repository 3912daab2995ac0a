// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
extern void Fixed(float (*)[10], int , double (*)[3][2]);
extern void Open(int , float *, float *, float *);
extern void Again(int , float *);
/*
C $DIR CONFIG INFORMATION
C $DIR PART Fixed
C $DIR OPTIONS: cseq nodebug 
C $DIR {"unit.hop", 6, 3, R a(i=1:4, j=0:9), I k, D d(p=1:2, q=1:3, r=1:
C 2)}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 4
#define M (N * 2 + 1)
#define L 2
#define half 0.5f
#define tiny 1E-12
#define count 3
#define big (count * 1000)
#define scale 2.5f
void Fixed(float (*a)[M+1], int k, double (*d)[3][2])
{

}
#undef N
#undef M
#undef L
#undef half
#undef tiny
#undef count
#undef big
#undef scale
/*
C $DIR CONFIG INFORMATION
C $DIR PART Open
C $DIR OPTIONS: cseq nodebug 
C $DIR {"unit.hop", 18, 4, I n, R u(i=1:4, j=1:n), R v(i=1:4, j=1:n), R 
C w(i=1:2, j=1:3, k=1:n)}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define INDEX(arr, i1,i2, n1,n2)  arr[(i1)*(n2) + i2]
#define INDEX1(arr, i1,i2,i3, n1,n2,n3)  arr[((i1)*(n2) +i2)*(n3) + i3]
#define N 4
#define M (N * 2 + 1)
#define half 0.5f
#define tiny 1E-12
#define count 3
#define big (count * 1000)
void Open(int n, float *u, float *v, float *w)
{

}
#undef INDEX
#undef INDEX1
#undef N
#undef M
#undef half
#undef tiny
#undef count
#undef big
/*
C $DIR CONFIG INFORMATION
C $DIR PART Again
C $DIR OPTIONS: cseq nodebug 
C $DIR {"unit.hop", 27, 2, I n, R x(i=1:n, j=1:2)}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define INDEX2(arr, i1,i2, n1,n2)  arr[(i1)*(n2) + i2]
#define N 4
#define M (N * 2 + 1)
#define half 0.5f
#define tiny 1E-12
#define count 3
#define big (count * 1000)
void Again(int n, float *x)
{

}
#undef INDEX2
#undef N
#undef M
#undef half
#undef tiny
#undef count
#undef big
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART Main
C $DIR OPTIONS: cseq nodebug 
C $DIR {"unit.hop", 34, 0}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 4
#define M (N * 2 + 1)
#define half 0.5f
#define tiny 1E-12
#define count 3
#define big (count * 1000)
int main(int argc, char **argv)
{

	argc; argv;
	return 0;
}
#undef N
#undef M
#undef half
#undef tiny
#undef count
#undef big
