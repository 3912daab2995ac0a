// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
// Generated from inout.hop
// Target type: C
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART InOut
C $DIR OPTIONS: cseq nodebug 
C $DIR {"inout.hop", 5, 0}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 3
int main(int argc, char **argv)
{
	float factor;
	FILE *file8,*file9;
	static float w[2 * N],y[2 * N];
	int i;
	static int file9Written = 0;

// Operator file: inout.hop line: 12 col: 9
	file8=fopen("velix.dat","rt");
	if(file8 == NULL) 
	{
		puts("Error while open file 'velix.dat'");
		exit(1);
	}
	fscanf(file8, "%f", &factor);
// Operator file: inout.hop line: 13 col: 9
	for(i = N + 1 - 1; i <= 2 * N - 1; i++)
	{
		fscanf(file8, "%f", &w[i]);
	}
	fclose(file8);
// Operator file: inout.hop line: 14 col: 20
	for(i = 0; i <= N - 1; i++)
	{
		w[i] = i+1;
	}
// Operator file: inout.hop line: 15 col: 16
	for(i = 0; i <= 2 * N - 1; i++)
	{
		y[i] = w[i] * factor;
	}
// Operator file: inout.hop line: 17 col: 10
	fprintf(stdout,"factor=%9.3f\n",factor);
// Operator file: inout.hop line: 16 col: 10
	file9=fopen("out.txt",file9Written ? "at" : "wt");
	if(file9 == NULL) 
	{
		puts("Error while open file 'out.txt'");
		exit(1);
	}
	file9Written=1;
	fprintf(file9,"y=\n");
	for(i = 0; i <= 2 * N - 1; i++)
	{
		fprintf(file9, " %9.3f", y[i]);
		if((i+1)%8==0 || i==2 * N - 1) fprintf(file9, "\n");
	}
	fprintf(file9,"\n");
	fclose(file9);
	argc; argv;
	return 0;
}
#undef N
