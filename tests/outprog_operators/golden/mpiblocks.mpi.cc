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
	int IPROC_ID,ISIZE,ito,ifrom,ito2,ito3,ito12,IMATR_i,i,IPROC_i,IPROC_i1,IPOS,IPROC_i11,IPROC_i15,IPROC_i18,IPROC;
	static float a[3],b[3],b24[N],b25[3],a9[1];
	MPI_Request IREQUEST,IREQUEST7,IREQUEST19,IREQUEST23;
	MPI_Status STTS;
	float a6,a10,a13,a14,a16,a17,a22;
	float *a4,*a8,*a20,*a5,*a21;

	a4=(float(*))b24;
	a8=(float(*))b24;
	a20=(float(*))b24;
	a5=(float(*))b25;
	a21=(float(*))b25;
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
	ito12 = ito2;
	if(ito12 > 1) 
	{
		ito12 = 1;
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
	IPROC_i15 = IMATR_i*3;
	for(i = 1; i <= ito12; i++)
	{
		a13 = a[i - 1];
		a14 = a[i + 1];
		b[i] = a13 + 2.0f * a[i] + a14 * 0.5f + (i+1+IPROC_i15);
	}
	IPROC_i18 = IMATR_i*3;
	for(i = 2; i <= ito2; i++)
	{
		a16 = a[i - 1];
		a17 = a9[(i + 1)-3];
		b[i] = a16 + 2.0f * a[i] + a17 * 0.5f + (i+1+IPROC_i18);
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
			a20[IPOS] = a[IPOS+2];
		}
		MPI_Isend(a20, 1, MPI_FLOAT, IMATR_i+1, 3, MPI_COMM_WORLD, &IREQUEST19);
	}
	if(IMATR_i>=3&&IMATR_i<=3) 
	{
		MPI_Recv(a21, 1, MPI_FLOAT, IMATR_i-1, 3, MPI_COMM_WORLD, &STTS);
	}
	if(IMATR_i>=2&&IMATR_i<=2) 
	{
		MPI_Wait(&IREQUEST19, &STTS);
	}
	if(IMATR_i == 3) 
	{
		a22 = a21[(0 - 1)+1];
		b[0] = a22 + a[0];
	}
// Operator file: mpiblocks.hop line: 18 col: 10
// Gathering of b on the root processor
	MPI_Isend(b, 3, MPI_FLOAT, 0, 4, MPI_COMM_WORLD, &IREQUEST23);
	if(IPROC_ID == 0) 
	{
		for(IPROC = 0; IPROC <= 3; IPROC++)
		{
			MPI_Recv(b25, 3, MPI_FLOAT, IPROC, 4, MPI_COMM_WORLD, &STTS);
			for(IPOS = 0; IPOS <= 2; IPOS++)
			{
				if((IPOS+1+3*((IPROC)%4))>=1&&(IPOS+1+3*((IPROC)%4))<=10) 
				{
					b24[(IPOS+1+3*((IPROC)%4))-1] = b25[IPOS];
				}
			}
		}
		fprintf(stdout,"b=\n");
		for(i = 0; i <= N - 1; i++)
		{
			fprintf(stdout, " %10.3f", b24[i]);
			if((i+1)%8==0 || i==N - 1) fprintf(stdout, "\n");
		}
		fprintf(stdout,"\n");
	}
	MPI_Wait(&IREQUEST23, &STTS);
	MPI_Finalize();
	argc; argv;
	return 0;
}
#undef N
