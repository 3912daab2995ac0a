// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
#include <mpi.h>
// Generated from mpiblockcall.hop
// Target type: C MPI
extern void Twice(float *, float *);
/*
C $DIR CONFIG INFORMATION
C $DIR PART Twice
C $DIR OPTIONS: cMPI nodebug 
C $DIR {"mpiblockcall.hop", 7, 1, R x(i=0:2), R y(i=0:2)}
C $DIR proc: distributed
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 5
void Twice(float *x, float *y)
{
	int IPROC_ID,ISIZE,ito,IMATR_i,i,IPROC_i;

	MPI_Comm_rank(MPI_COMM_WORLD, &IPROC_ID);
	MPI_Comm_size(MPI_COMM_WORLD, &ISIZE);
	IMATR_i = (IPROC_ID)%2;
	if(IMATR_i < 1) 
	{
		ito = 2;
	}
	else
	{
		ito = 1;
	}
// Operator file: mpiblockcall.hop line: 12 col: 16
	IPROC_i = IMATR_i*3;
	for(i = 0; i <= ito; i++)
	{
		y[i] = x[i] * 2.0f + (i+1+IPROC_i);
	}
}
#undef N
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART Blocks
C $DIR OPTIONS: cMPI nodebug 
C $DIR {"mpiblockcall.hop", 15, 0}
C $DIR proc: 2+0
C $DIR DISTRNAME Blocks()
C $DIR Twice
C $DIR {"mpiblockcall.hop", 21, 1, R a(i=0:2), R b(i=0:2)}
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 5
int main(int argc, char **argv)
{
	int IPROC_ID,ISIZE,i,IPROC,IPOS;
	static float a[3],b[3],a1[N],a2[3];
	FILE *file8;
	MPI_Status STTS;
	MPI_Request IREQUEST;
	float *b3,*b4;

	b3=(float(*))a1;
	b4=(float(*))a2;
	if(MPI_Init(&argc,&argv) != MPI_SUCCESS) 
	{
		puts("Error while calling MPI_Init");
		exit(1);
	}
	MPI_Comm_rank(MPI_COMM_WORLD, &IPROC_ID);
	MPI_Comm_size(MPI_COMM_WORLD, &ISIZE);
	if(ISIZE != 2) 
	{
		printf("Incorrect MPI-start: ISIZE=%d, correct value=2\n", ISIZE);
		fflush(stdout);
		MPI_Abort(MPI_COMM_WORLD, MPI_ERR_OTHER);
		exit(1);
	}
// Operator file: mpiblockcall.hop line: 20 col: 9
	if(IPROC_ID == 0) 
	{
		file8=fopen("velix.dat","rt");
		if(file8 == NULL) 
		{
			puts("Error while open file 'velix.dat'");
			exit(1);
		}
		for(i = 0; i <= N - 1; i++)
		{
			fscanf(file8, "%f", &a1[i]);
		}
		fclose(file8);
// Scattering of a from the root processor
		for(IPROC = 1; IPROC <= 1; IPROC++)
		{
			for(IPOS = 0; IPOS <= 2; IPOS++)
			{
				if((IPOS+1+3*((IPROC)%2))>=1&&(IPOS+1+3*((IPROC)%2))<=5) 
				{
					a2[IPOS] = a1[(IPOS+1+3*((IPROC)%2))-1];
				}
			}
			MPI_Send(a2, 3, MPI_FLOAT, IPROC, 1, MPI_COMM_WORLD);
		}
		for(IPOS = 0; IPOS <= 2; IPOS++)
		{
			if((IPOS+1)>=1&&(IPOS+1)<=5) 
			{
				a[IPOS] = a1[(IPOS+1)-1];
			}
		}
	}
	else
	{
		MPI_Recv(a, 3, MPI_FLOAT, 0, 1, MPI_COMM_WORLD, &STTS);
	}
// Operator file: mpiblockcall.hop line: 21 col: 3
	Twice(a, b);
// Operator file: mpiblockcall.hop line: 22 col: 10
// Gathering of b on the root processor
	MPI_Isend(b, 3, MPI_FLOAT, 0, 2, MPI_COMM_WORLD, &IREQUEST);
	if(IPROC_ID == 0) 
	{
		for(IPROC = 0; IPROC <= 1; IPROC++)
		{
			MPI_Recv(b4, 3, MPI_FLOAT, IPROC, 2, MPI_COMM_WORLD, &STTS);
			for(IPOS = 0; IPOS <= 2; IPOS++)
			{
				if((IPOS+1+3*((IPROC)%2))>=1&&(IPOS+1+3*((IPROC)%2))<=5) 
				{
					b3[(IPOS+1+3*((IPROC)%2))-1] = b4[IPOS];
				}
			}
		}
		fprintf(stdout,"b=\n");
		for(i = 0; i <= N - 1; i++)
		{
			fprintf(stdout, " %15.8e", b3[i]);
			if((i+1)%5==0 || i==N - 1) fprintf(stdout, "\n");
		}
		fprintf(stdout,"\n");
	}
	MPI_Wait(&IREQUEST, &STTS);
	MPI_Finalize();
	argc; argv;
	return 0;
}
#undef N
