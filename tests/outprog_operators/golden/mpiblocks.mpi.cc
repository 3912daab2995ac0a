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
	int IPROC_ID,ISIZE,ito,ifrom,ito2,ito3,ifrom12,ito13,ifrom17,IMATR_i,i,IPROC_i,IPROC_i1,IPOS,IPROC_i11,IPROC_i16
		,IPROC_i20,IPROC;
	static float a[3],b[3],b26[N],b27[3],a9[1];
	MPI_Request IREQUEST,IREQUEST7,IREQUEST21,IREQUEST25;
	MPI_Status STTS;
	float a6,a10,a14,a15,a18,a19,a24;
	float *a4,*a8,*a22,*a5,*a23;

	a4=(float(*))b26;
	a8=(float(*))b26;
	a22=(float(*))b26;
	a5=(float(*))b27;
	a23=(float(*))b27;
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
	ito3 = ito2;
	if(ito3 > 0) 
	{
		ito3 = 0;
	}
	ifrom12 = ifrom;
	if(ifrom12 < 1) 
	{
		ifrom12 = 1;
	}
	ito13 = ito2;
	if(ito13 > 1) 
	{
		ito13 = 1;
	}
	ifrom17 = ifrom;
	if(ifrom17 < 2) 
	{
		ifrom17 = 2;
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
			a4[IPOS] = a[IPOS+2];
		}
		MPI_Isend(a4, 1, MPI_FLOAT, IMATR_i+1, 1, MPI_COMM_WORLD, &IREQUEST);
	}
	if(IMATR_i>=1&&IMATR_i<=2) 
	{
		MPI_Recv(a5, 1, MPI_FLOAT, IMATR_i-1, 1, MPI_COMM_WORLD, &STTS);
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
			a8[IPOS] = a[IPOS];
		}
		MPI_Isend(a8, 1, MPI_FLOAT, IMATR_i-1, 2, MPI_COMM_WORLD, &IREQUEST7);
	}
	if(IMATR_i>=0&&IMATR_i<=2) 
	{
		MPI_Recv(a9, 1, MPI_FLOAT, IMATR_i+1, 2, MPI_COMM_WORLD, &STTS);
	}
	if(IMATR_i>=1&&IMATR_i<=3) 
	{
		MPI_Wait(&IREQUEST7, &STTS);
	}
	IPROC_i11 = IMATR_i*3;
	for(i = ifrom; i <= ito3; i++)
	{
		a6 = a5[(i - 1)+1];
		a10 = a[i + 1];
		b[i] = a6 + 2.0f * a[i] + a10 * 0.5f + (i+1+IPROC_i11);
	}
	IPROC_i16 = IMATR_i*3;
	for(i = ifrom12; i <= ito13; i++)
	{
		a14 = a[i - 1];
		a15 = a[i + 1];
		b[i] = a14 + 2.0f * a[i] + a15 * 0.5f + (i+1+IPROC_i16);
	}
	IPROC_i20 = IMATR_i*3;
	for(i = ifrom17; i <= ito2; i++)
	{
		a18 = a[i - 1];
		a19 = a9[(i + 1)-3];
		b[i] = a18 + 2.0f * a[i] + a19 * 0.5f + (i+1+IPROC_i20);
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
			a22[IPOS] = a[IPOS+2];
		}
		MPI_Isend(a22, 1, MPI_FLOAT, IMATR_i+1, 3, MPI_COMM_WORLD, &IREQUEST21);
	}
	if(IMATR_i>=3&&IMATR_i<=3) 
	{
		MPI_Recv(a23, 1, MPI_FLOAT, IMATR_i-1, 3, MPI_COMM_WORLD, &STTS);
	}
	if(IMATR_i>=2&&IMATR_i<=2) 
	{
		MPI_Wait(&IREQUEST21, &STTS);
	}
	if(IMATR_i == 3) 
	{
		a24 = a23[(0 - 1)+1];
		b[0] = a24 + a[0];
	}
// Operator file: mpiblocks.hop line: 18 col: 10
// Gathering of b on the root processor
	MPI_Isend(b, 3, MPI_FLOAT, 0, 4, MPI_COMM_WORLD, &IREQUEST25);
	if(IPROC_ID == 0) 
	{
		for(IPROC = 0; IPROC <= 3; IPROC++)
		{
			MPI_Recv(b27, 3, MPI_FLOAT, IPROC, 4, MPI_COMM_WORLD, &STTS);
			for(IPOS = 0; IPOS <= 2; IPOS++)
			{
				if((IPOS+1+3*((IPROC)%4))>=1&&(IPOS+1+3*((IPROC)%4))<=10) 
				{
					b26[(IPOS+1+3*((IPROC)%4))-1] = b27[IPOS];
				}
			}
		}
		fprintf(stdout,"b=\n");
		for(i = 0; i <= N - 1; i++)
		{
			fprintf(stdout, " %10.3f", b26[i]);
			if((i+1)%8==0 || i==N - 1) fprintf(stdout, "\n");
		}
		fprintf(stdout,"\n");
	}
	MPI_Wait(&IREQUEST25, &STTS);
	MPI_Finalize();
	argc; argv;
	return 0;
}
#undef N
