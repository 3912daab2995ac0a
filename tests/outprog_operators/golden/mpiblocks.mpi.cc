// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
#include <mpi.h>
// Generated from mpiblocks.hop
// Target type: C MPI
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART Stencil
C $DIR OPTIONS: cMPI nodebug 
C $DIR {"mpiblocks.hop", 6, 0}
C $DIR proc: 4+0
C $DIR DISTRNAME Stencil()
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 10
int main(int argc, char **argv)
{
	int IPROC_ID,ISIZE,ito,ifrom,ito2,IMATR_i,i,IPROC_i,IPROC_i1,IPOS,IPROC_i10,IPROC;
	static float a[3],b[3],b16[N],b17[3],a8[1];
	MPI_Request IREQUEST,IREQUEST6,IREQUEST11,IREQUEST15;
	MPI_Status STTS;
	float a5,a9,a14;
	float *a3,*a7,*a12,*a4,*a13;

	a3=(float(*))b16;
	a7=(float(*))b16;
	a12=(float(*))b16;
	a4=(float(*))b17;
	a13=(float(*))b17;
	if(MPI_Init(&argc,&argv) != MPI_SUCCESS) 
	{
		puts("Error while calling MPI_Init");
		exit(1);
	}
	MPI_Comm_rank(MPI_COMM_WORLD, &IPROC_ID);
	MPI_Comm_size(MPI_COMM_WORLD, &ISIZE);
	if(ISIZE != 4) 
	{
		printf("Incorrect MPI-start: ISIZE=%d, correct value=4\n", ISIZE);
		fflush(stdout);
		MPI_Abort(MPI_COMM_WORLD, MPI_ERR_OTHER);
		exit(1);
	}
	IMATR_i = (IPROC_ID)%4;
	if(IMATR_i < 3) 
	{
		ito = 2;
	}
	else
	{
		ito = 0;
	}
	if(IMATR_i > 0) 
	{
		ifrom = 0;
	}
	else
	{
		ifrom = 1;
	}
	if(IMATR_i < 2) 
	{
		ito2 = 2;
	}
	else
	{
		if(IMATR_i > 2) 
		{
			ito2 = -1;
		}
		else
		{
			ito2 = 2;
		}
	}
// Operator file: mpiblocks.hop line: 14 col: 19
	IPROC_i = IMATR_i*3;
	IPROC_i1 = IMATR_i*3;
	for(i = 0; i <= ito; i++)
	{
		a[i] = (i+1+IPROC_i) * (i+1+IPROC_i1) * 0.5f + 1.0f;
	}
// Operator file: mpiblocks.hop line: 15 col: 21
// Transfers between processors for variable a
// Transfer between processors for index i
	if(IMATR_i>=0&&IMATR_i<=1) 
	{
		for(IPOS = 0; IPOS <= 0; IPOS++)
		{
			a3[IPOS] = a[IPOS+2];
		}
		MPI_Isend(a3, 1, MPI_FLOAT, IMATR_i+1, 1, MPI_COMM_WORLD, &IREQUEST);
	}
	if(IMATR_i>=1&&IMATR_i<=2) 
	{
		MPI_Recv(a4, 1, MPI_FLOAT, IMATR_i-1, 1, MPI_COMM_WORLD, &STTS);
	}
	if(IMATR_i>=0&&IMATR_i<=1) 
	{
		MPI_Wait(&IREQUEST, &STTS);
	}
// Transfers between processors for variable a
// Transfer between processors for index i
	if(IMATR_i>=1&&IMATR_i<=3) 
	{
		for(IPOS = 0; IPOS <= 0; IPOS++)
		{
			a7[IPOS] = a[IPOS];
		}
		MPI_Isend(a7, 1, MPI_FLOAT, IMATR_i-1, 2, MPI_COMM_WORLD, &IREQUEST6);
	}
	if(IMATR_i>=0&&IMATR_i<=2) 
	{
		MPI_Recv(a8, 1, MPI_FLOAT, IMATR_i+1, 2, MPI_COMM_WORLD, &STTS);
	}
	if(IMATR_i>=1&&IMATR_i<=3) 
	{
		MPI_Wait(&IREQUEST6, &STTS);
	}
	IPROC_i10 = IMATR_i*3;
	for(i = ifrom; i <= ito2; i++)
	{
		if((i - 1)<0) 
		{
			a5 = a4[(i - 1)+1];
		}
		else
		{
			a5 = a[i - 1];
		}
		if((i + 1)>2) 
		{
			a9 = a8[(i + 1)-3];
		}
		else
		{
			a9 = a[i + 1];
		}
		b[i] = a5 + 2.0f * a[i] + a9 * 0.5f + (i+1+IPROC_i10);
	}
// Operator file: mpiblocks.hop line: 16 col: 19
	if(IMATR_i == 0) 
	{
		b[0] = a[0 + 1] - 1;
	}
// Operator file: mpiblocks.hop line: 17 col: 19
// Transfers between processors for variable a
// Transfer between processors for index i
	if(IMATR_i>=2&&IMATR_i<=2) 
	{
		for(IPOS = 0; IPOS <= 0; IPOS++)
		{
			a12[IPOS] = a[IPOS+2];
		}
		MPI_Isend(a12, 1, MPI_FLOAT, IMATR_i+1, 3, MPI_COMM_WORLD, &IREQUEST11);
	}
	if(IMATR_i>=3&&IMATR_i<=3) 
	{
		MPI_Recv(a13, 1, MPI_FLOAT, IMATR_i-1, 3, MPI_COMM_WORLD, &STTS);
	}
	if(IMATR_i>=2&&IMATR_i<=2) 
	{
		MPI_Wait(&IREQUEST11, &STTS);
	}
	if(IMATR_i == 3) 
	{
		a14 = a13[(0 - 1)+1];
		b[0] = a14 + a[0];
	}
// Operator file: mpiblocks.hop line: 18 col: 10
// Gathering of b on the root processor
	MPI_Isend(b, 3, MPI_FLOAT, 0, 4, MPI_COMM_WORLD, &IREQUEST15);
	if(IPROC_ID == 0) 
	{
		for(IPROC = 0; IPROC <= 3; IPROC++)
		{
			MPI_Recv(b17, 3, MPI_FLOAT, IPROC, 4, MPI_COMM_WORLD, &STTS);
			for(IPOS = 0; IPOS <= 2; IPOS++)
			{
				if((IPOS+1+3*((IPROC)%4))>=1&&(IPOS+1+3*((IPROC)%4))<=10) 
				{
					b16[(IPOS+1+3*((IPROC)%4))-1] = b17[IPOS];
				}
			}
		}
		fprintf(stdout,"b=\n");
		for(i = 0; i <= N - 1; i++)
		{
			fprintf(stdout, " %10.3f", b16[i]);
			if((i+1)%8==0 || i==N - 1) fprintf(stdout, "\n");
		}
		fprintf(stdout,"\n");
	}
	MPI_Wait(&IREQUEST15, &STTS);
	MPI_Finalize();
	argc; argv;
	return 0;
}
#undef N
