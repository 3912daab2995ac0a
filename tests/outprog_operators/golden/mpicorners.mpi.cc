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
	int IPROC_ID,ISIZE,ito,jfrom,IMATR_i,IMATR_j,i,j,IPROC_i,IPROC_j,IPOS,IPOS2,IPROC;
	static float a[3][2],b[3][2],b15[N - 1][M-1],b16[3][2],a6[2][1],a9[1][1];
	MPI_Request IREQUEST,IREQUEST4,IREQUEST7,IREQUEST14;
	MPI_Status STTS;
	float a10,a11,a12,a13;
	float (*a1)[1],(*a5)[1],(*a8)[1],(*a3)[1];

	a1=(float(*)[1])b15;
	a5=(float(*)[1])b15;
	a8=(float(*)[1])b15;
	a3=(float(*)[1])b16;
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
	if(IMATR_j > 0) 
	{
		jfrom = 0;
	}
	else
	{
		jfrom = 1;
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
			for(IPOS2 = 0; IPOS2 <= 0; IPOS2++)
			{
				a1[IPOS][IPOS2] = a[IPOS][IPOS2];
			}
		}
		MPI_Isend(a1, 1, MPI_FLOAT, IMATR_i-1+2*(IMATR_j), 1, MPI_COMM_WORLD, &IREQUEST);
	}
	if(IMATR_i>=0&&IMATR_i<=0) 
	{
		MPI_Recv(a3, 1, MPI_FLOAT, IMATR_i+1+2*(IMATR_j), 1, MPI_COMM_WORLD, &STTS);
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
			for(IPOS2 = 0; IPOS2 <= 0; IPOS2++)
			{
				a5[IPOS][IPOS2] = a[IPOS+1][IPOS2+1];
			}
		}
		MPI_Isend(a5, 2, MPI_FLOAT, IMATR_i+2*(IMATR_j+1), 2, MPI_COMM_WORLD, &IREQUEST4);
	}
	if(IMATR_j>=1&&IMATR_j<=1) 
	{
		MPI_Recv(a6, 2, MPI_FLOAT, IMATR_i+2*(IMATR_j-1), 2, MPI_COMM_WORLD, &STTS);
	}
	if(IMATR_j>=0&&IMATR_j<=0) 
	{
		MPI_Wait(&IREQUEST4, &STTS);
	}
// Transfer between processors for index i+j
	if(IMATR_i>=1&&IMATR_i<=1&&IMATR_j>=0&&IMATR_j<=0) 
	{
		for(IPOS = 0; IPOS <= 0; IPOS++)
		{
			for(IPOS2 = 0; IPOS2 <= 0; IPOS2++)
			{
				a8[IPOS][IPOS2] = a[IPOS][IPOS2+1];
			}
		}
		MPI_Isend(a8, 1, MPI_FLOAT, IMATR_i-1+2*(IMATR_j+1), 3, MPI_COMM_WORLD, &IREQUEST7);
	}
	if(IMATR_i>=0&&IMATR_i<=0&&IMATR_j>=1&&IMATR_j<=1) 
	{
		MPI_Recv(a9, 1, MPI_FLOAT, IMATR_i+1+2*(IMATR_j-1), 3, MPI_COMM_WORLD, &STTS);
	}
	if(IMATR_i>=1&&IMATR_i<=1&&IMATR_j>=0&&IMATR_j<=0) 
	{
		MPI_Wait(&IREQUEST7, &STTS);
	}
	for(i = 0; i <= 1; i++)
	{
		for(j = jfrom; j <= 0; j++)
		{
			a10 = a6[(i + 1)-1][(j - 1)+1];
			b[i][j] = a10 + a[i][j];
		}
		for(j = 1; j <= 1; j++)
		{
			a11 = a[i + 1][j - 1];
			b[i][j] = a11 + a[i][j];
		}
	}
	for(i = 2; i <= ito; i++)
	{
		for(j = jfrom; j <= 0; j++)
		{
			a12 = a9[(i + 1)-3][(j - 1)+1];
			b[i][j] = a12 + a[i][j];
		}
		for(j = 1; j <= 1; j++)
		{
			a13 = a3[(i + 1)-3][(j - 1)];
			b[i][j] = a13 + a[i][j];
		}
	}
// Operator file: mpicorners.hop line: 16 col: 10
// Gathering of b on the root processor
	MPI_Isend(b, 6, MPI_FLOAT, 0, 4, MPI_COMM_WORLD, &IREQUEST14);
	if(IPROC_ID == 0) 
	{
		for(IPROC = 0; IPROC <= 3; IPROC++)
		{
			MPI_Recv(b16, 6, MPI_FLOAT, IPROC, 4, MPI_COMM_WORLD, &STTS);
			for(IPOS = 0; IPOS <= 2; IPOS++)
			{
				for(IPOS2 = 0; IPOS2 <= 1; IPOS2++)
				{
					if((IPOS+1+3*((IPROC)%2))>=1&&(IPOS+1+3*((IPROC)%2))<=5&&(IPOS2+1+2*((IPROC/2)%2))>=2&&(IPOS2+1+2*((IPROC/2)%2))<=4
						) 
					{
						b15[(IPOS+1+3*((IPROC)%2))-1][(IPOS2+1+2*((IPROC/2)%2))-2] = b16[IPOS][IPOS2];
					}
				}
			}
		}
		fprintf(stdout,"b=\n");
		for(i = 0; i <= N - 1 - 1; i++)
		{
			for(j = 0; j <= M - 2; j++)
			{
				fprintf(stdout, " %8.2f", b15[i][j]);
				if((j+1)%10==0 || j==M - 2) fprintf(stdout, "\n");
			}
		}
		fprintf(stdout,"\n");
	}
	MPI_Wait(&IREQUEST14, &STTS);
	MPI_Finalize();
	argc; argv;
	return 0;
}
#undef N
#undef M
