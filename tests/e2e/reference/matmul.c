/* Hand-written examples/matmul.hop. */
#include <stdio.h>

/* Fills a 4 x 3 and a 3 x 5 matrix by formula, then prints their product row by row and the sum of
   its elements. */
int main(void) {
    float a[4][3], b[3][5], c[4][5], csum = 0.0f;
    /* The formulas count from 1: the first element is 1 + 2 - 3 = 0. */
    for (int i = 1; i <= 4; i++)
        for (int k = 1; k <= 3; k++)
            a[i - 1][k - 1] = i + 2 * k - 3;
    for (int k = 1; k <= 3; k++)
        for (int j = 1; j <= 5; j++)
            b[k - 1][j - 1] = k * j - 0.5f * j - 2;
    printf("c=\n");
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 5; j++) {
            float total = 0.0f;
            for (int k = 0; k < 3; k++)
                total += a[i][k] * b[k][j];
            c[i][j] = total;
            csum += total;
            printf(" %10.2f", c[i][j]);
        }
        printf("\n");
    }
    printf("csum=%12.2f\n", csum);
    return 0;
}
