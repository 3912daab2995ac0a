/* The externals of main.hop, as a user writes them in C. A copy of part of
   an array comes as a pointer to its first point, row after row, counted
   from 1 in the copy: point (i, j) of k rows of m columns is
   x[(i - 1) * m + (j - 1)]; an array passed whole comes the same way. */

/* w = sum of x(i, j) (7 i + 3 j) */
void Slice(int k, int m, double *x, double *w) {
    double sum = 0.0;
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < m; ++j)
            sum += x[i * m + j] * (7.0 * (i + 1) + 3.0 * (j + 1));
    *w = sum;
}

/* y = 2 x + 1 */
void Point(double x, double *y) { *y = 2.0 * x + 1.0; }

/* y(i, j) = x(i, j) + 10 i + j */
void Rows(int k, int m, double *x, double *y) {
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < m; ++j)
            y[i * m + j] = x[i * m + j] + 10.0 * (i + 1) + (j + 1);
}

/* t = sum of x(i, j) (5 i + j) */
void Span(int k, int m, double *x, double *t) {
    double sum = 0.0;
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < m; ++j)
            sum += x[i * m + j] * (5.0 * (i + 1) + (j + 1));
    *t = sum;
}
