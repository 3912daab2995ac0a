// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
#include <mpi.h>
// Generated from mpicorners.hop
// Target type: C MPI
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART Corners
C $DIR OPTIONS: cMPI nodebug 
C $DIR {"mpicorners.hop", 7, 0}
C $DIR proc: 2+0,2+0
C $DIR DISTRNAME Corners()
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 6
#define M 4
int main(int argc, char **argv)
{
	int IPROC_ID,ISIZE,ito,ito1,jfrom,jfrom12,IMATR_i,IMATR_j,i,j,IPROC_i,IPROC_j,IPOS,IPOS3,IPROC;
	static float a[3][2],b[3][2],b17[N - 1][M-1],b18[3][2],a7[2][1],a10[1][1];
	MPI_Request IREQUEST,IREQUEST5,IREQUEST8,IREQUEST16;
	MPI_Status STTS;
	float a11,a13,a14,a15;
	float (*a2)[1],(*a6)[1],(*a9)[1],(*a4)[1];

	a2=(float(*)[1])b17;
	a6=(float(*)[1])b17;
	a9=(float(*)[1])b17;
	a4=(float(*)[1])b18;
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
	IMATR_i = (IPROC_ID)%2;
	IMATR_j = (IPROC_ID/2)%2;
	if(IMATR_i < 1) 
	{
		ito = 2;
	}
	else
	{
		ito = 1;
	}
	ito1 = ito;
	if(ito1 > 1) 
	{
		ito1 = 1;
	}
	if(IMATR_j > 0) 
	{
		jfrom = 0;
	}
	else
	{
		jfrom = 1;
	}
	jfrom12 = jfrom;
	if(jfrom12 < 1) 
	{
		jfrom12 = 1;
	}
// Operator file: mpicorners.hop line: 14 col: 19
	IPROC_i = IMATR_i*3;
	IPROC_j = IMATR_j*2;
	for(i = 0; i <= 2; i++)
	{
		for(j = 0; j <= 1; j++)
		{
			a[i][j] = (i+1+IPROC_i) * 10.0f + (j+1+IPROC_j);
		}
	}
// Operator file: mpicorners.hop line: 15 col: 20
// Transfers between processors for variable a
// Transfer between processors for index i
	if(IMATR_i>=1&&IMATR_i<=1) 
	{
		for(IPOS = 0; IPOS <= 0; IPOS++)
		{
			for(IPOS3 = 0; IPOS3 <= 0; IPOS3++)
			{
				a2[IPOS][IPOS3] = a[IPOS][IPOS3];
			}
		}
		MPI_Isend(a2, 1, MPI_FLOAT, IMATR_i-1+2*(IMATR_j), 1, MPI_COMM_WORLD, &IREQUEST);
	}
	if(IMATR_i>=0&&IMATR_i<=0) 
	{
		MPI_Recv(a4, 1, MPI_FLOAT, IMATR_i+1+2*(IMATR_j), 1, MPI_COMM_WORLD, &STTS);
	}
	if(IMATR_i>=1&&IMATR_i<=1) 
	{
		MPI_Wait(&IREQUEST, &STTS);
	}
// Transfer between processors for index j
	if(IMATR_j>=0&&IMATR_j<=0) 
	{
		for(IPOS = 0; IPOS <= 1; IPOS++)
		{
			for(IPOS3 = 0; IPOS3 <= 0; IPOS3++)
			{
				a6[IPOS][IPOS3] = a[IPOS+1][IPOS3+1];
			}
		}
		MPI_Isend(a6, 2, MPI_FLOAT, IMATR_i+2*(IMATR_j+1), 2, MPI_COMM_WORLD, &IREQUEST5);
	}
	if(IMATR_j>=1&&IMATR_j<=1) 
	{
		MPI_Recv(a7, 2, MPI_FLOAT, IMATR_i+2*(IMATR_j-1), 2, MPI_COMM_WORLD, &STTS);
	}
	if(IMATR_j>=0&&IMATR_j<=0) 
	{
		MPI_Wait(&IREQUEST5, &STTS);
	}
// Transfer between processors for index i+j
	if(IMATR_i>=1&&IMATR_i<=1&&IMATR_j>=0&&IMATR_j<=0) 
	{
		for(IPOS = 0; IPOS <= 0; IPOS++)
		{
			for(IPOS3 = 0; IPOS3 <= 0; IPOS3++)
			{
				a9[IPOS][IPOS3] = a[IPOS][IPOS3+1];
			}
		}
		MPI_Isend(a9, 1, MPI_FLOAT, IMATR_i-1+2*(IMATR_j+1), 3, MPI_COMM_WORLD, &IREQUEST8);
	}
	if(IMATR_i>=0&&IMATR_i<=0&&IMATR_j>=1&&IMATR_j<=1) 
	{
		MPI_Recv(a10, 1, MPI_FLOAT, IMATR_i+1+2*(IMATR_j-1), 3, MPI_COMM_WORLD, &STTS);
	}
	if(IMATR_i>=1&&IMATR_i<=1&&IMATR_j>=0&&IMATR_j<=0) 
	{
		MPI_Wait(&IREQUEST8, &STTS);
	}
	for(i = 0; i <= ito1; i++)
	{
		for(j = jfrom; j <= 0; j++)
		{
			a11 = a7[(i + 1)-1][(j - 1)+1];
			b[i][j] = a11 + a[i][j];
		}
		for(j = jfrom12; j <= 1; j++)
		{
			a13 = a[i + 1][j - 1];
			b[i][j] = a13 + a[i][j];
		}
	}
	for(i = 2; i <= ito; i++)
	{
		for(j = jfrom; j <= 0; j++)
		{
			a14 = a10[(i + 1)-3][(j - 1)+1];
			b[i][j] = a14 + a[i][j];
		}
		for(j = jfrom12; j <= 1; j++)
		{
			a15 = a4[(i + 1)-3][(j - 1)];
			b[i][j] = a15 + a[i][j];
		}
	}
// Operator file: mpicorners.hop line: 16 col: 10
// Gathering of b on the root processor
	MPI_Isend(b, 6, MPI_FLOAT, 0, 4, MPI_COMM_WORLD, &IREQUEST16);
	if(IPROC_ID == 0) 
	{
		for(IPROC = 0; IPROC <= 3; IPROC++)
		{
			MPI_Recv(b18, 6, MPI_FLOAT, IPROC, 4, MPI_COMM_WORLD, &STTS);
			for(IPOS = 0; IPOS <= 2; IPOS++)
			{
				for(IPOS3 = 0; IPOS3 <= 1; IPOS3++)
				{
					if((IPOS+1+3*((IPROC)%2))>=1&&(IPOS+1+3*((IPROC)%2))<=5&&(IPOS3+1+2*((IPROC/2)%2))>=2&&(IPOS3+1+2*((IPROC/2)%2))<=4
						) 
					{
						b17[(IPOS+1+3*((IPROC)%2))-1][(IPOS3+1+2*((IPROC/2)%2))-2] = b18[IPOS][IPOS3];
					}
				}
			}
		}
		fprintf(stdout,"b=\n");
		for(i = 0; i <= N - 1 - 1; i++)
		{
			for(j = 0; j <= M - 2; j++)
			{
				fprintf(stdout, " %8.2f", b17[i][j]);
				if((j+1)%10==0 || j==M - 2) fprintf(stdout, "\n");
			}
		}
		fprintf(stdout,"\n");
	}
	MPI_Wait(&IREQUEST16, &STTS);
	MPI_Finalize();
	argc; argv;
	return 0;
}
#undef N
#undef M
