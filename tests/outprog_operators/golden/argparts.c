// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
// Generated from argparts.hop
// Target type: C
extern void Grid(int , double *, double *, double *);
/*
C $DIR CONFIG INFORMATION
C $DIR PART Grid
C $DIR OPTIONS: cseq nodebug 
C $DIR {"argparts.hop", 6, 2, I n, D a(i=1:n, j=1:3), D b(i=1:n, j=1:3),
C  D c(i=1:n, j=1:3)}
C $DIR proc:
C $DIR Rows
C $DIR {"argparts.hop", 13, 3, I , I , D a(i=1:2, j=1:3), D b(i=1:2, j=1
C :3)}
C $DIR Whole
C $DIR {"argparts.hop", 14, 3, I n, I , D a(i=1:100000, j=1:3), D c(i=1:
C 100000, j=1:3)}
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define INDEX(arr, i1,i2, n1,n2)  arr[(i1)*(n2) + i2]
extern void Rows(int , int , double (*)[3], double (*)[3]);
extern void Whole(int , int , double *, double *);
void Grid(int n, double *a, double *b, double *c)
{
	double (*a1)[3],(*b2)[3];
	int i,j;

// Operator file: argparts.hop line: 13 col: 3
	a1 = (double(*)[3])calloc((2)*(3), sizeof(double));
	for(i = 0; i <= 1; i++)
	{
		for(j = 0; j <= 2; j++)
		{
			a1[i][j] = INDEX(a,i,j,(n),(3));
		}
	}
	b2 = (double(*)[3])calloc((2)*(3), sizeof(double));
	Rows(2, 3, a1, b2);
	for(i = 0; i <= 1; i++)
	{
		for(j = 0; j <= 2; j++)
		{
			INDEX(b,i,j,(n),(3)) = b2[i][j];
		}
	}
	free(b2);
	free(a1);
// Operator file: argparts.hop line: 14 col: 3
	Whole(n, 3, a, c);
}
#undef INDEX
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART Caller
C $DIR OPTIONS: cseq nodebug 
C $DIR {"argparts.hop", 16, 0}
C $DIR proc:
C $DIR Slice
C $DIR {"argparts.hop", 27, 3, I , I , D g(i=3:5, j=1:3), D w1;"argparts
C .hop", 28, 3, I , I , D g(i=3:5, j=1:3), D w2}
C $DIR Point
C $DIR {"argparts.hop", 29, 1, D g(i=4:4, j=2:2), D w3}
C $DIR Grid
C $DIR {"argparts.hop", 30, 2, I , D a(i=1:4, j=1:3), D b(i=1:4, j=1:3),
C  D c(i=1:4, j=1:3)}
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
extern void Slice(int , int , double (*)[3], double *);
extern void Point(double , double *);
int main(int argc, char **argv)
{
	static double g[2][5][3],a[4][3],b[4][3],c[4][3],g1[3][3];
	int k,i,j;
	double w1,w2,w3;
	double (*g2)[3];

	g2=(double(*)[3])g1;
// Operator file: argparts.hop line: 25 col: 16
	for(k = 0; k <= 1; k++)
	{
		for(i = 0; i <= 4; i++)
		{
			for(j = 0; j <= 2; j++)
			{
				g[k][i][j] = (k+1) * 100.0 + (i+1) * 10 + (j+1);
			}
		}
	}
// Operator file: argparts.hop line: 26 col: 17
	for(i = 0; i <= 3; i++)
	{
		for(j = 0; j <= 2; j++)
		{
			a[i][j] = (i+1) * 1.5 + (j+1);
		}
	}
// Operator file: argparts.hop line: 27 col: 3
	for(i = 2; i <= 4; i++)
	{
		for(j = 0; j <= 2; j++)
		{
			g1[i-2][j] = g[1-1][i][j];
		}
	}
	Slice(3, 3, g1, &w1);
// Operator file: argparts.hop line: 28 col: 3
	for(i = 2; i <= 4; i++)
	{
		for(j = 0; j <= 2; j++)
		{
			g2[i-2][j] = g[2-1][i - 1][j];
		}
	}
	Slice(3, 3, g2, &w2);
// Operator file: argparts.hop line: 29 col: 3
	Point(g[1-1][3][1], &w3);
// Operator file: argparts.hop line: 30 col: 3
	Grid(4, &a[0][0], &b[0][0], &c[0][0]);
// Operator file: argparts.hop line: 31 col: 10
	fprintf(stdout,"w1=%15.8f\n",w1);
// Operator file: argparts.hop line: 31 col: 14
	fprintf(stdout,"w2=%15.8f\n",w2);
// Operator file: argparts.hop line: 31 col: 18
	fprintf(stdout,"w3=%12.3f\n",w3);
	argc; argv;
	return 0;
}
