// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
// Generated from nested.hop
// Target type: C
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART Nested
C $DIR OPTIONS: cseq nodebug 
C $DIR {"nested.hop", 3, 0}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
int main(int argc, char **argv)
{
	int t,totalOld,total,stepOld,step,k,sOld,s;

	t = 0;
// Initial values of ITERATION t file: nested.hop line: 6 - 19 col: 3
// Operator file: nested.hop line: 7 col: 13
	totalOld = 0;
// Operator file: nested.hop line: 8 col: 7
	stepOld = 0;
// ITERATION t file: nested.hop line: 6 - 19 col: 3
MET1:;
	t = t + 1;
// Operator file: nested.hop line: 10 col: 5
	step = stepOld + 1;
	k = 0;
// Initial values of ITERATION k file: nested.hop line: 11 - 16 col: 5
// Operator file: nested.hop line: 12 col: 15
	sOld = 0;
// ITERATION k file: nested.hop line: 11 - 16 col: 5
MET2:;
	k = k + 1;
// Operator file: nested.hop line: 14 col: 7
	s = sOld + step;
// Operator file: nested.hop line: 15 col: 17
	if(k >= 3) 
		goto MET3;
	sOld = s;
	goto MET2;
// END ITERATION k file: nested.hop line: 11 - 16 col: 5
MET3:;
// Operator file: nested.hop line: 17 col: 5
	total = totalOld + s;
// Operator file: nested.hop line: 18 col: 15
	if(t >= 4) 
		goto MET4;
	totalOld = total;
	stepOld = step;
	goto MET1;
// END ITERATION t file: nested.hop line: 6 - 19 col: 3
MET4:;
// Operator file: nested.hop line: 20 col: 10
	fprintf(stdout,"total=%6d\n",total);
	argc; argv;
	return 0;
}
