// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
// Generated from inout.hop
// Target type: CSEQ
int main(int argc, char **argv)
{
	int N,L,i,j,k;
	float X;
	double D;
	static float A[2][3],B[2][2][3];
	// Static flag that makes the first opening of file9 truncate ("wt") and later ones append
	// ("at").
	static int K[4],file9Written = 0;
	FILE *file8,*file9;

	file8=fopen("in\"put\\50%.dat","rt");
	if(file8 == NULL) 
	{
		puts("Error while open file 'in\"put\\50%.dat'");
		exit(1);
	}
	fscanf(file8, "%d", &N);
	fscanf(file8, "%f", &X);
	// fscanf needs %lf for the double D, where the float X takes %f.
	fscanf(file8, "%lf", &D);
	fscanf(file8, "%d", &L);
	for(i = 1; i <= 2; i++)
	{
		for(j = 1; j <= 3; j++)
		{
			fscanf(file8, "%f", &A[i-1][j-1]);
		}
	}
	// K is indexed from 0, so its subscript needs no shift, unlike the i-1 and j-1 of A.
	for(i = 0; i <= 3; i++)
	{
		fscanf(file8, "%d", &K[i]);
	}
	fclose(file8);
	for(k = 1; k <= 2; k++)
	{
		for(i = 1; i <= 2; i++)
		{
			for(j = 1; j <= 3; j++)
			{
				B[k-1][i-1][j-1] = k * 100 + i * 10 + j;
			}
		}
	}
	fprintf(stdout,"N=%5d\n",N);
	fprintf(stdout,"\nX=%10.3f\n",X);
	// This text is a format string, so %% prints a single percent sign.
	fprintf(stdout,"Dee \"q\" 100%%%12.4e\t\n",D);
	fprintf(stdout,"L=%8d\n",L);
	fprintf(stdout,"X=%6.0f\n",X);
	file9=fopen("out 100%.txt",file9Written ? "at" : "wt");
	if(file9 == NULL) 
	{
		puts("Error while open file 'out 100%.txt'");
		exit(1);
	}
	file9Written=1;
	fprintf(file9,"A=\n");
	for(i = 1; i <= 2; i++)
	{
		for(j = 1; j <= 3; j++)
		{
			if(i==1 && j==1) fprintf(file9, "A(i=1..2,j=1..3)=\n");
			fprintf(file9, " %8.2f", A[i-1][j-1]);
		}
	}
	fprintf(file9,"\n");
	fprintf(file9,"K=\n");
	for(i = 0; i <= 3; i++)
	{
		fprintf(file9, " %30d", K[i]);
		if((i+1)%2==0 || i==3) fprintf(file9, "\n");
	}
	fprintf(file9,"\n");
	fprintf(file9,"B=\n");
	for(k = 1; k <= 2; k++)
	{
		for(i = 1; i <= 2; i++)
		{
			for(j = 1; j <= 3; j++)
			{
				// The heading comes once per k, before the first element of each plane.
				if(i==1 && j==1) fprintf(file9, "B(k=%01d,i=1..2,j=1..3)=\n", k+0);
				fprintf(file9, " %40.1f", B[k-1][i-1][j-1]);
				// Two values per line, and j==3 ends the short last one: the breaks follow j=2 and
				// j=3.
				if((j)%2==0 || j==3) fprintf(file9, "\n");
			}
		}
	}
	fprintf(file9,"\n");
	fprintf(file9,"A=\n");
	// With j outermost, A is written column by column: A[0][0], A[1][0], A[0][1] and so on.
	for(j = 1; j <= 3; j++)
	{
		for(i = 1; i <= 2; i++)
		{
			fprintf(file9, " %6.1f", A[i-1][j-1]);
		}
	}
	fprintf(file9,"\n");
	fclose(file9);
	argc; argv;
	return 0;
}
