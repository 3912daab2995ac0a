// Velix+ generated program
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
// Generated from couple.hop
// Target type: C
/*
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART Couple
C $DIR OPTIONS: cseq nodebug 
C $DIR {"couple.hop", 3, 0}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
*/
int main(int argc, char **argv)
{
	static int m[4][4];
	int i,j,top,Total,Tmp,First;
	float total,Total1;

// Operator file: couple.hop line: 10 col: 20
	for(i = 0; i <= 3; i++)
	{
		for(j = 0; j <= 3; j++)
		{
			if(j+1 > i+1) 
			{
				m[i][j] = i+1 + (j+1);
			}
		}
	}
// Operator file: couple.hop line: 11 col: 20
	for(i = 0; i <= 3; i++)
	{
		for(j = 0; j <= 3; j++)
		{
			if(!(j+1 > i+1)) 
			{
				m[i][j] = i+1 - (j+1);
			}
		}
	}
// Operator file: couple.hop line: 12 col: 3
	First = 1;
	for(i = 0; i <= 3; i++)
	{
		for(j = 0; j <= 3; j++)
		{
			if(j+1 > i+1) 
			{
				Tmp = m[i][j];
				if(First == 1 || Total < Tmp) 
				{
					Total = Tmp;
					First = 0;
				}
			}
		}
	}
	top = Total;
// Operator file: couple.hop line: 13 col: 3
	Total1 = 0.0;
	for(i = 0; i <= 3; i++)
	{
		for(j = 0; j <= 3; j++)
		{
			Total1 = Total1 + m[i][j] * 0.5f;
		}
	}
	total = Total1;
// Operator file: couple.hop line: 14 col: 10
	fprintf(stdout,"top=%5d\n",top);
// Operator file: couple.hop line: 15 col: 10
	fprintf(stdout,"total=%15.8e\n",total);
	argc; argv;
	return 0;
}
