// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
#include <mpi.h>
// Generated from mpidispatch.hop
// Target type: C MPI
extern void Scale(float *, float *);
extern void Shift(float *, float *);
extern void Twice(float *, float *);
/*
C $DIR CONFIG INFORMATION
C $DIR PART Scale
C $DIR OPTIONS: cMPI nodebug 
C $DIR {"mpidispatch.hop", 7, 1, R x(i=1:6), R y(i=1:6)}
C $DIR proc: 2+0
C $DIR DISTRNAME Scale(0,0)
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 6
void Scale(float *x_FULL, float *y_FULL)
{
	int IPROC_ID,ISIZE,MPIFLAG,IPROC,IPOS,IMATR_i,i;
	static float x[3],y[3],x1[3];
	MPI_Status STTS;
	float *y2;

	y2=(float(*))x1;
	MPI_Comm_rank(MPI_COMM_WORLD, &IPROC_ID);
	MPI_Comm_size(MPI_COMM_WORLD, &ISIZE);
	if(ISIZE != 2) 
	{
		printf("Incorrect MPI-start: ISIZE=%d, correct value=2\n", ISIZE);
		fflush(stdout);
		MPI_Abort(MPI_COMM_WORLD, MPI_ERR_OTHER);
		exit(1);
	}
	if(IPROC_ID == 0) 
	{
		MPIFLAG = 0;
/*
C $DIR MPIFLG=MPIFLAG
*/
		if(MPIFLAG == 0) 
		{
			printf("The program dispatch was not configured: DISTRIBUTION part Scale\n");
			fflush(stdout);
			MPI_Abort(MPI_COMM_WORLD, MPI_ERR_OTHER);
			exit(1);
		}
		MPI_Bcast(&MPIFLAG, 1, MPI_INT, 0, MPI_COMM_WORLD);
	}
	IMATR_i = (IPROC_ID)%2;
	if(IPROC_ID == 0) 
	{
		for(IPROC = 1; IPROC <= 1; IPROC++)
		{
			for(IPOS = 0; IPOS <= 2; IPOS++)
			{
				if((IPOS+1+3*((IPROC)%2))>=1&&(IPOS+1+3*((IPROC)%2))<=6) 
				{
					x1[IPOS] = x_FULL[(IPOS+1+3*((IPROC)%2))-1];
				}
			}
			MPI_Send(x1, 3, MPI_FLOAT, IPROC, 1, MPI_COMM_WORLD);
		}
		for(IPOS = 0; IPOS <= 2; IPOS++)
		{
			if((IPOS+1)>=1&&(IPOS+1)<=6) 
			{
				x[IPOS] = x_FULL[(IPOS+1)-1];
			}
		}
	}
	else
	{
		MPI_Recv(x, 3, MPI_FLOAT, 0, 1, MPI_COMM_WORLD, &STTS);
	}
// Operator file: mpidispatch.hop line: 12 col: 16
	for(i = 0; i <= 2; i++)
	{
		y[i] = x[i] * 3.0f;
	}
	if(IPROC_ID == 0) 
	{
		for(IPOS = 0; IPOS <= 2; IPOS++)
		{
			if((IPOS+1)>=1&&(IPOS+1)<=6) 
			{
				y_FULL[(IPOS+1)-1] = y[IPOS];
			}
		}
		for(IPROC = 1; IPROC <= 1; IPROC++)
		{
			MPI_Recv(y2, 3, MPI_FLOAT, IPROC, 2, MPI_COMM_WORLD, &STTS);
			for(IPOS = 0; IPOS <= 2; IPOS++)
			{
				if((IPOS+1+3*((IPROC)%2))>=1&&(IPOS+1+3*((IPROC)%2))<=6) 
				{
					y_FULL[(IPOS+1+3*((IPROC)%2))-1] = y2[IPOS];
				}
			}
		}
	}
	else
	{
		MPI_Send(y, 3, MPI_FLOAT, 0, 2, MPI_COMM_WORLD);
	}
}
#undef N
/*
C $DIR CONFIG INFORMATION
C $DIR PART Shift
C $DIR OPTIONS: cMPI nodebug 
C $DIR {"mpidispatch.hop", 15, 1, R x(i=1:6), R y(i=1:6)}
C $DIR proc: distributed
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 6
void Shift(float *x, float *y)
{
	int IPROC_ID,ISIZE,i;

	MPI_Comm_rank(MPI_COMM_WORLD, &IPROC_ID);
	MPI_Comm_size(MPI_COMM_WORLD, &ISIZE);
// Operator file: mpidispatch.hop line: 20 col: 16
	for(i = 0; i <= N - 1; i++)
	{
		y[i] = x[i] + 1.0f;
	}
}
#undef N
/*
C $DIR CONFIG INFORMATION
C $DIR PART Twice
C $DIR OPTIONS: cMPI nodebug 
C $DIR {"mpidispatch.hop", 23, 1, R x(i=1:6), R y(i=1:6)}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 6
void Twice(float *x, float *y)
{
	int i;

// Operator file: mpidispatch.hop line: 27 col: 16
	for(i = 0; i <= N - 1; i++)
	{
		y[i] = x[i] * 2.0f;
	}
}
#undef N
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART Dispatch
C $DIR OPTIONS: cMPI nodebug 
C $DIR {"mpidispatch.hop", 30, 0}
C $DIR proc:
C $DIR Scale
C $DIR {"mpidispatch.hop", 35, 1, R a(i=1:6), R b(i=1:6)}
C $DIR Shift
C $DIR {"mpidispatch.hop", 36, 1, R b(i=1:6), R c(i=1:6)}
C $DIR Twice
C $DIR {"mpidispatch.hop", 37, 1, R c(i=1:6), R d(i=1:6)}
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 6
int main(int argc, char **argv)
{
	int IPROC_ID,ISIZE,MPIFLAG,i;
	static float a[N],b[N],c[N],d[N];

	if(MPI_Init(&argc,&argv) != MPI_SUCCESS) 
	{
		puts("Error while calling MPI_Init");
		exit(1);
	}
	MPI_Comm_rank(MPI_COMM_WORLD, &IPROC_ID);
	MPI_Comm_size(MPI_COMM_WORLD, &ISIZE);
	if(IPROC_ID != 0) 
	{
// Slave processors
MET1:;
		MPI_Bcast(&MPIFLAG, 1, MPI_INT, 0, MPI_COMM_WORLD);
/*
C $DIR CASE MPIFLG MPIFLAG
*/
		if(MPIFLAG == -1) 
			goto MET2;
		goto MET1;
	}
// Root processor
// Operator file: mpidispatch.hop line: 34 col: 16
	for(i = 0; i <= N - 1; i++)
	{
		a[i] = i+1;
	}
// Operator file: mpidispatch.hop line: 35 col: 3
	Scale(a, b);
// Operator file: mpidispatch.hop line: 36 col: 3
	Shift(b, c);
// Operator file: mpidispatch.hop line: 37 col: 3
	Twice(c, d);
// Operator file: mpidispatch.hop line: 38 col: 10
	fprintf(stdout,"d=\n");
	for(i = 0; i <= N - 1; i++)
	{
		fprintf(stdout, " %8.2f", d[i]);
		if((i+1)%10==0 || i==N - 1) fprintf(stdout, "\n");
	}
	fprintf(stdout,"\n");
	MPIFLAG = -1;
	MPI_Bcast(&MPIFLAG, 1, MPI_INT, 0, MPI_COMM_WORLD);
MET2:;
	MPI_Finalize();
	argc; argv;
	return 0;
}
#undef N
