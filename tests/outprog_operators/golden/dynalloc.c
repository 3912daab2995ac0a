// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
// Generated from dynalloc.hop
// Target type: C
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART DynAlloc
C $DIR OPTIONS: cseq nodebug 
C $DIR {"dynalloc.hop", 7, 0}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
#define N 16
int main(int argc, char **argv)
{
	float *v,*sOld,*s,*w;
	int i,t,kOld,k;
	float total,Total;

// Operator file: dynalloc.hop line: 13 col: 16
	v = (float(*))calloc((N), sizeof(float));
	for(i = 0; i <= N - 1; i++)
	{
		v[i] = i+1;
	}
	sOld = (float(*))calloc((N), sizeof(float));
	s = (float(*))calloc((N), sizeof(float));
	t = 0;
// Initial values of ITERATION t file: dynalloc.hop line: 14 - 22 col: 3
// Operator file: dynalloc.hop line: 15 col: 13
	kOld = 0;
// Operator file: dynalloc.hop line: 16 col: 20
	for(i = 0; i <= N - 1; i++)
	{
		sOld[i] = v[i];
	}
// ITERATION t file: dynalloc.hop line: 14 - 22 col: 3
MET1:;
	t = t + 1;
// Operator file: dynalloc.hop line: 18 col: 5
	k = kOld + 1;
// Operator file: dynalloc.hop line: 19 col: 18
	w = (float(*))calloc((N), sizeof(float));
	for(i = 0; i <= N - 1; i++)
	{
		w[i] = sOld[i] + v[i];
	}
// Operator file: dynalloc.hop line: 20 col: 18
	for(i = 0; i <= N - 1; i++)
	{
		s[i] = w[i] * 0.5f;
	}
	free(w);
// Operator file: dynalloc.hop line: 21 col: 15
	if(t >= 3) 
		goto MET2;
	for(i = 0; i <= N - 1; i++)
	{
		sOld[i] = s[i];
	}
	kOld = k;
	goto MET1;
// END ITERATION t file: dynalloc.hop line: 14 - 22 col: 3
MET2:;
	free(v);
// Operator file: dynalloc.hop line: 23 col: 3
	Total = 0.0;
	for(i = 0; i <= N - 1; i++)
	{
		Total = Total + s[i];
	}
	total = Total;
	free(s);
	free(sOld);
// Operator file: dynalloc.hop line: 24 col: 10
	fprintf(stdout,"total=%15.8e\n",total);
	argc; argv;
	return 0;
}
#undef N
