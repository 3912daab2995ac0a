// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
// Generated from blocks.hop
// Target type: C
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART Blocks
C $DIR OPTIONS: cseq nodebug 
C $DIR {"blocks.hop", 2, 0}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
int main(int argc, char **argv)
{
	float s,t,u;

// Operator file: blocks.hop line: 6 col: 5
	s = 1;
// Operator file: blocks.hop line: 7 col: 7
	t = s + 1;
// Operator file: blocks.hop line: 7 col: 18
	u = s * 3;
// Operator file: blocks.hop line: 9 col: 10
	fprintf(stdout,"t=%6.1f\n",t);
// Operator file: blocks.hop line: 10 col: 10
	fprintf(stdout,"u=%6.1f\n",u);
	argc; argv;
	return 0;
}
