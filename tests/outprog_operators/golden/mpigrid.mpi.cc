// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
#include <mpi.h>
// Generated from mpigrid.hop
// Target type: C MPI
extern void Report(float *);
extern void Half(float *, float *);
/*
C $DIR CONFIG INFORMATION
C $DIR PART Report
C $DIR OPTIONS: cMPI nodebug 
C $DIR {"mpigrid.hop", 4, 1, R v(i=1:8)}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
void Report(float *v)
{
	int IPROC_ID,i;

	MPI_Comm_rank(MPI_COMM_WORLD, &IPROC_ID);
// Operator file: mpigrid.hop line: 8 col: 10
	if(IPROC_ID == 0) 
	{
		fprintf(stdout,"v=\n");
		for(i = 0; i <= 7; i++)
		{
			fprintf(stdout, " %8.2f", v[i]);
		}
		fprintf(stdout,"\n");
	}
}
/*
C $DIR CONFIG INFORMATION
C $DIR PART Half
C $DIR OPTIONS: cMPI nodebug 
C $DIR {"mpigrid.hop", 11, 1, R x(i=1:8), R y(i=1:8)}
C $DIR proc: distributed
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
void Half(float *x, float *y)
{
	int IPROC_ID,ISIZE,i;

	MPI_Comm_rank(MPI_COMM_WORLD, &IPROC_ID);
	MPI_Comm_size(MPI_COMM_WORLD, &ISIZE);
// Operator file: mpigrid.hop line: 16 col: 16
	for(i = 0; i <= 7; i++)
	{
		y[i] = x[i] * 0.5f;
	}
}
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART Grid
C $DIR OPTIONS: cMPI nodebug 
C $DIR {"mpigrid.hop", 19, 0}
C $DIR proc: 4+0,3+0
C $DIR DISTRNAME Grid()
C $DIR Half
C $DIR {"mpigrid.hop", 30, 1, R u(i=1:8), R w(i=1:8)}
C $DIR Report
C $DIR {"mpigrid.hop", 31, 1, R w(i=1:8)}
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
int main(int argc, char **argv)
{
	int IPROC_ID,ISIZE,i,j;
	static float u[8],a[8][5],w[8];
	FILE *file8;
	float s,Total;

	if(MPI_Init(&argc,&argv) != MPI_SUCCESS) 
	{
		puts("Error while calling MPI_Init");
		exit(1);
	}
	MPI_Comm_rank(MPI_COMM_WORLD, &IPROC_ID);
	MPI_Comm_size(MPI_COMM_WORLD, &ISIZE);
	if(ISIZE != 12) 
	{
		printf("Incorrect MPI-start: ISIZE=%d, correct value=12\n", ISIZE);
		fflush(stdout);
		MPI_Abort(MPI_COMM_WORLD, MPI_ERR_OTHER);
		exit(1);
	}
// Operator file: mpigrid.hop line: 28 col: 9
	if(IPROC_ID == 0) 
	{
		file8=fopen("velix.dat","rt");
		if(file8 == NULL) 
		{
			puts("Error while open file 'velix.dat'");
			exit(1);
		}
		for(i = 0; i <= 7; i++)
		{
			fscanf(file8, "%f", &u[i]);
		}
		fclose(file8);
	}
	MPI_Bcast(u, 8, MPI_FLOAT, 0, MPI_COMM_WORLD);
// Operator file: mpigrid.hop line: 29 col: 16
	for(i = 0; i <= 7; i++)
	{
		for(j = 0; j <= 4; j++)
		{
			a[i][j] = (i+1) * 10 + (j+1);
		}
	}
// Operator file: mpigrid.hop line: 30 col: 3
	Half(u, w);
// Operator file: mpigrid.hop line: 32 col: 3
	Total = 0.0;
	for(i = 0; i <= 7; i++)
	{
		for(j = 0; j <= 4; j++)
		{
			Total = Total + a[i][j];
		}
	}
	s = Total;
// Operator file: mpigrid.hop line: 31 col: 3
	Report(w);
// Operator file: mpigrid.hop line: 33 col: 10
	if(IPROC_ID == 0) 
	{
		fprintf(stdout,"s=%10.2f\n",s);
	}
	MPI_Finalize();
	argc; argv;
	return 0;
}
