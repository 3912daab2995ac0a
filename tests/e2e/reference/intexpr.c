/* Hand-written examples/intexpr.hop with C's own INTEGER arithmetic. */
#include <math.h>
#include <stdio.h>

/* Prints six integer expressions and two rows of six values in which grouping and truncation
   decide the numbers: 7 * (5 / 2) gives 14, while 7 * 5 / 2 would give 17. */
int main(void) {
    int a = 7, b = 5, c = 2;
    printf("prodQuot=%6d\n", a * (b / c));
    printf("squareProd=%6d\n", (int)pow(a * b, 2));
    printf("diffDiff=%6d\n", a - (b - c));
    printf("powDiff=%6d\n", (int)pow(2, a - c));
    printf("modSum=%6d\n", (a + b) % (a - c));
    printf("negProd=%6d\n", -(a - b) * c);
    printf("p=\n");
    for (int i = 1; i <= 6; i++)
        printf(" %6d", i * (i / 3));
    printf("\nq=\n");
    for (int i = 1; i <= 6; i++)
        printf(" %6d", (int)pow(i * 2, 2) - i % 4);
    printf("\n");
    return 0;
}
