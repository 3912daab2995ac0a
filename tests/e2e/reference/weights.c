/* Hand-written examples/weights.hop: reads velix.dat with the conversions the
   generated C uses (fscanf "%f") and writes result.txt in its formats. */
#include <stdio.h>
#include <stdlib.h>

/* Scales twelve weights read from velix.dat by a leading factor, adds each one's position counted
   from 1, and writes the values and their sum to result.txt; the largest goes to standard output. */
int main(void) {
    float factor, w[12], y[12], ysum = 0.0f, ymax;
    FILE *in = fopen("velix.dat", "rt");
    if (in == NULL) {
        puts("Error while open file 'velix.dat'");
        exit(1);
    }
    if (fscanf(in, "%f", &factor) != 1)
        return 1;
    for (int i = 0; i < 12; i++)
        if (fscanf(in, "%f", &w[i]) != 1)
            return 1;
    fclose(in);
    for (int i = 0; i < 12; i++) {
        y[i] = w[i] * factor + (i + 1);
        ysum += y[i];
    }
    ymax = y[0];
    for (int i = 1; i < 12; i++)
        if (ymax < y[i])
            ymax = y[i];
    FILE *out = fopen("result.txt", "wt");
    fprintf(out, "y=\n");
    for (int i = 0; i < 12; i++) {
        fprintf(out, " %10.3f", y[i]);
        /* Twelve values make a row of eight and a row of four; the newline after the loop then
           leaves an empty line. */
        if ((i + 1) % 8 == 0 || i == 11)
            fprintf(out, "\n");
    }
    fprintf(out, "\n");
    fprintf(out, "ysum=%12.3f\n", ysum);
    fclose(out);
    fprintf(stdout, "ymax=%12.3f\n", ymax);
    return 0;
}
