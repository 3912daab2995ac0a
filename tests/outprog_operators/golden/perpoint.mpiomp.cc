// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
#include <mpi.h>
#include <omp.h>
// Generated from perpoint.hop
// Target type: C MPI+OpenMP
extern double Ratio(double );
extern double Spread(double );
/*
C $DIR CONFIG INFORMATION
C $DIR PART Ratio
C $DIR OPTIONS: cMPI+openmp nodebug 
C $DIR {"perpoint.hop", 5, 1, D v, D }
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 6
#define M 16
double Ratio(double v)
{
	double Result,Total,Total1,Tmp;
	static double w[M];
	int k;

// Operator file: perpoint.hop line: 10 col: 16
	for(k = 0; k <= M - 1; k++)
	{
		w[k] = v * (k+1) + (k+1) * (k+1);
	}
// Operator file: perpoint.hop line: 11 col: 3
	Total = 0.0;
	for(k = 0; k <= M - 1; k++)
	{
		Total = Total + w[k];
	}
	Total1 = w[0];
	for(k = 0; k <= M - 1; k++)
	{
		Tmp = w[k];
		if(Total1 < Tmp) 
		{
			Total1 = Tmp;
		}
	}
	Result = Total / Total1;
	return Result;
}
#undef N
#undef M
/*
C $DIR CONFIG INFORMATION
C $DIR PART Spread
C $DIR OPTIONS: cMPI+openmp nodebug 
C $DIR {"perpoint.hop", 14, 1, D v, D }
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 6
#define M 16
double Spread(double v)
{
	double Result,Total,Tmp,Total1,Tmp2;
	static double w[M];
	int k;

	#pragma omp parallel
	{
// Operator file: perpoint.hop line: 19 col: 16
		#pragma omp for
		for(k = 0; k <= M - 1; k++)
		{
			w[k] = (k+1) % 3 * v;
		}
		#pragma omp master
		{
// Operator file: perpoint.hop line: 20 col: 3
			Total = w[0];
		}
		#pragma omp barrier
		#pragma omp for private(Tmp), reduction(max: Total)
		for(k = 0; k <= M - 1; k++)
		{
			Tmp = w[k];
			if(Total < Tmp) 
			{
				Total = Tmp;
			}
		}
		#pragma omp master
		{
			Total1 = w[0];
		}
		#pragma omp barrier
		#pragma omp for private(Tmp2), reduction(min: Total1)
		for(k = 0; k <= M - 1; k++)
		{
			Tmp2 = w[k];
			if(Total1 > Tmp2) 
			{
				Total1 = Tmp2;
			}
		}
		#pragma omp single nowait
		{
			Result = Total - Total1;
		}
	}
	return Result;
}
#undef N
#undef M
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART PerPoint
C $DIR OPTIONS: cMPI+openmp nodebug 
C $DIR {"perpoint.hop", 23, 0}
C $DIR proc:
C $DIR Ratio
C $DIR {"perpoint.hop", 29, 1, D a, D Ratio}
C $DIR Spread
C $DIR {"perpoint.hop", 30, 1, D , D Spread}
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 6
#define M 16
int main(int argc, char **argv)
{
	int IPROVIDED,IPROC_ID,ISIZE,MPIFLAG,i;
	static double a[N],b[N];
	double wide;

	if(MPI_Init_thread(&argc,&argv,MPI_THREAD_SERIALIZED,&IPROVIDED) != MPI_SUCCESS) 
	{
		puts("Error while calling MPI_Init");
		exit(1);
	}
	if(IPROVIDED < MPI_THREAD_SERIALIZED) 
	{
		printf("MPI provides thread level %d, MPI_THREAD_SERIALIZED is needed\n", IPROVIDED);
		fflush(stdout);
		MPI_Abort(MPI_COMM_WORLD, MPI_ERR_OTHER);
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
// Operator file: perpoint.hop line: 28 col: 16
	for(i = 0; i <= N - 1; i++)
	{
		a[i] = (i+1) * 0.5;
	}
// Operator file: perpoint.hop line: 30 col: 3
	wide = Spread(2.5);
// Operator file: perpoint.hop line: 29 col: 16
	for(i = 0; i <= N - 1; i++)
	{
		b[i] = Ratio(a[i]);
	}
// Operator file: perpoint.hop line: 32 col: 10
	fprintf(stdout,"wide=%10.4f\n",wide);
// Operator file: perpoint.hop line: 31 col: 10
	fprintf(stdout,"b=\n");
	for(i = 0; i <= N - 1; i++)
	{
		fprintf(stdout, " %10.4f", b[i]);
		if((i+1)%8==0 || i==N - 1) fprintf(stdout, "\n");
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
#undef M
