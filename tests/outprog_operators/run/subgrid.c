// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
// Generated from subgrid.hop
// Target type: C
extern void Scale(int , int , float *, float *);
extern void Ramp(int , int , float *);
extern void Shift(int , int , int , float *, float *);
extern void Grid(int , int , float *, float *, float *, float *, float *);
/*
C $DIR CONFIG INFORMATION
C $DIR PART Scale
C $DIR OPTIONS: cseq nodebug 
C $DIR {"subgrid.hop", 6, 3, I k, I m, R x(i=1:k, j=1:m), R y(i=1:k, j=1
C :m)}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define INDEX(arr, i1,i2, n1,n2)  arr[(i1)*(n2) + i2]
void Scale(int k, int m, float *x, float *y)
{
	int i,j;

// Operator file: subgrid.hop line: 11 col: 16
	for(i = 0; i <= k - 1; i++)
	{
		for(j = 0; j <= m - 1; j++)
		{
			INDEX(y,i,j,(k),(m)) = INDEX(x,i,j,(k),(m)) * 2.0f + (i+1) * 10 + (j+1);
		}
	}
}
#undef INDEX
/*
C $DIR CONFIG INFORMATION
C $DIR PART Ramp
C $DIR OPTIONS: cseq nodebug 
C $DIR {"subgrid.hop", 14, 2, I k, I m, R y(i=1:k, j=1:m)}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define INDEX1(arr, i1,i2, n1,n2)  arr[(i1)*(n2) + i2]
void Ramp(int k, int m, float *y)
{
	int i,j;

// Operator file: subgrid.hop line: 19 col: 16
	for(i = 0; i <= k - 1; i++)
	{
		for(j = 0; j <= m - 1; j++)
		{
			INDEX1(y,i,j,(k),(m)) = (i+1) * 100 + (j+1);
		}
	}
}
#undef INDEX1
/*
C $DIR CONFIG INFORMATION
C $DIR PART Shift
C $DIR OPTIONS: cseq nodebug 
C $DIR {"subgrid.hop", 22, 4, I p, I n, I m, R x(k=1:p, i=1:n, j=1:m), R
C  y(k=1:p, i=1:n, j=1:m)}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define INDEX2(arr, i1,i2,i3, n1,n2,n3)  arr[((i1)*(n2) +i2)*(n3) + i3]
void Shift(int p, int n, int m, float *x, float *y)
{
	int k,i,j;

// Operator file: subgrid.hop line: 27 col: 16
	for(k = 0; k <= p - 1; k++)
	{
		for(i = 0; i <= n - 1; i++)
		{
			for(j = 0; j <= m - 1; j++)
			{
				INDEX2(y,k,i,j,(p),(n),(m)) = INDEX2(x,k,i,j,(p),(n),(m)) + (k+1) * 1000 - (i+1) * 7 + (j+1);
			}
		}
	}
}
#undef INDEX2
/*
C $DIR CONFIG INFORMATION
C $DIR PART Grid
C $DIR OPTIONS: cseq nodebug 
C $DIR {"subgrid.hop", 30, 4, I n, I m, R a(i=1:n, j=1:m), R g(k=1:2, i=
C 1:n, j=1:m), R b(i=1:n, j=1:m), R d(i=1:n, j=1:m), R h(k=1:2, i=1:n, j
C =1:m)}
C $DIR proc:
C $DIR Scale
C $DIR {"subgrid.hop", 49, 3, I , I m, R a(i=3:100000, j=1:m), R b(i=3:1
C 00000, j=1:m)}
C $DIR Ramp
C $DIR {"subgrid.hop", 50, 2, I , I , R d(i=2:100000, j=2:100000)}
C $DIR Shift
C $DIR {"subgrid.hop", 51, 4, I , I n, I , R g(k=1:2, i=1:n, j=2:100000)
C , R h(k=1:2, i=1:n, j=2:100000)}
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define INDEX3(arr, i1,i2, n1,n2)  arr[(i1)*(n2) + i2]
#define INDEX4(arr, i1,i2,i3, n1,n2,n3)  arr[((i1)*(n2) +i2)*(n3) + i3]
void Grid(int n, int m, float *a, float *g, float *b, float *d, float *h)
{
	int i,j,k2;
	float *a1,*b2,*d3,*g4,*h5;

// Operator file: subgrid.hop line: 45 col: 19
	for(i = 0; i <= 1; i++)
	{
		for(j = 0; j <= m - 1; j++)
		{
			INDEX3(b,i,j,(n),(m)) = INDEX3(a,i,j,(n),(m));
		}
	}
// Operator file: subgrid.hop line: 46 col: 18
	for(j = 0; j <= m - 1; j++)
	{
		INDEX3(d,0,j,(n),(m)) = 0;
	}
// Operator file: subgrid.hop line: 47 col: 19
	for(i = 1; i <= n - 1; i++)
	{
		INDEX3(d,i,0,(n),(m)) = -1;
	}
// Operator file: subgrid.hop line: 48 col: 20
	for(k2 = 0; k2 <= 1; k2++)
	{
		for(i = 0; i <= n - 1; i++)
		{
			INDEX4(h,k2,i,0,(2),(n),(m)) = INDEX4(g,k2,i,0,(2),(n),(m));
		}
	}
// Operator file: subgrid.hop line: 49 col: 3
	a1 = (float(*))calloc(((n-2)*(m)), sizeof(float));
	for(i = 2; i <= n - 1; i++)
	{
		for(j = 0; j <= m - 1; j++)
		{
			a1[(i-2)*(m)+j] = INDEX3(a,i,j,(n),(m));
		}
	}
	b2 = (float(*))calloc(((n-2)*(m)), sizeof(float));
	Scale(n - 2, m, a1, b2);
	for(i = 2; i <= n - 1; i++)
	{
		for(j = 0; j <= m - 1; j++)
		{
			INDEX3(b,i,j,(n),(m)) = b2[(i-2)*(m)+j];
		}
	}
	free(b2);
	free(a1);
// Operator file: subgrid.hop line: 50 col: 3
	d3 = (float(*))calloc(((n-1)*(m-1)), sizeof(float));
	Ramp(n - 1, m - 1, d3);
	for(i = 1; i <= n - 1; i++)
	{
		for(j = 1; j <= m - 1; j++)
		{
			INDEX3(d,i,j,(n),(m)) = d3[(i-1)*(m-1)+j-1];
		}
	}
	free(d3);
// Operator file: subgrid.hop line: 51 col: 16
	g4 = (float(*))calloc(((2)*(n)*(m-1)), sizeof(float));
	for(k2 = 0; k2 <= 1; k2++)
	{
		for(i = 0; i <= n - 1; i++)
		{
			for(j = 1; j <= m - 1; j++)
			{
				g4[((k2)*(n)+i)*(m-1)+j-1] = INDEX4(g,k2,i,j,(2),(n),(m));
			}
		}
	}
	h5 = (float(*))calloc(((2)*(n)*(m-1)), sizeof(float));
	for(k2 = 0; k2 <= 1; k2++)
	{
		Shift(2, n, m - 1, g4, h5);
	}
	for(k2 = 0; k2 <= 1; k2++)
	{
		for(i = 0; i <= n - 1; i++)
		{
			for(j = 1; j <= m - 1; j++)
			{
				INDEX4(h,k2,i,j,(2),(n),(m)) = h5[((k2)*(n)+i)*(m-1)+j-1];
			}
		}
	}
	free(h5);
	free(g4);
}
#undef INDEX3
#undef INDEX4
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART SubGrid
C $DIR OPTIONS: cseq nodebug 
C $DIR {"subgrid.hop", 54, 0}
C $DIR proc:
C $DIR Grid
C $DIR {"subgrid.hop", 62, 4, I , I , R a(i=1:3, j=1:2), R g(k=1:2, i=1:
C 3, j=1:2), R b(i=1:3, j=1:2), R d(i=1:3, j=1:2), R h(k=1:2, i=1:3, j=1
C :2)}
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
int main(int argc, char **argv)
{
	static float a[3][2],g[2][3][2],b[3][2],d[3][2],h[2][3][2];
	int i,j,k;

// Operator file: subgrid.hop line: 60 col: 16
	for(i = 0; i <= 2; i++)
	{
		for(j = 0; j <= 1; j++)
		{
			a[i][j] = (i+1) * 10 + (j+1);
		}
	}
// Operator file: subgrid.hop line: 61 col: 16
	for(k = 0; k <= 1; k++)
	{
		for(i = 0; i <= 2; i++)
		{
			for(j = 0; j <= 1; j++)
			{
				g[k][i][j] = (k+1) * 100 + (i+1) * 10 + (j+1);
			}
		}
	}
// Operator file: subgrid.hop line: 62 col: 3
	Grid(3, 2, &a[0][0], &g[0][0][0], &b[0][0], &d[0][0], &h[0][0][0]);
// Operator file: subgrid.hop line: 63 col: 10
	fprintf(stdout,"b=\n");
	for(i = 0; i <= 2; i++)
	{
		for(j = 0; j <= 1; j++)
		{
			fprintf(stdout, " %15.8e", b[i][j]);
		}
	}
	fprintf(stdout,"\n");
// Operator file: subgrid.hop line: 64 col: 10
	fprintf(stdout,"d=\n");
	for(i = 0; i <= 2; i++)
	{
		for(j = 0; j <= 1; j++)
		{
			fprintf(stdout, " %15.8e", d[i][j]);
		}
	}
	fprintf(stdout,"\n");
// Operator file: subgrid.hop line: 65 col: 10
	fprintf(stdout,"h=\n");
	for(k = 0; k <= 1; k++)
	{
		for(i = 0; i <= 2; i++)
		{
			for(j = 0; j <= 1; j++)
			{
				fprintf(stdout, " %15.8e", h[k][i][j]);
			}
		}
	}
	fprintf(stdout,"\n");
	argc; argv;
	return 0;
}
