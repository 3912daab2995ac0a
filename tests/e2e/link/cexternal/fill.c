/* The externals of main.hop, as a user writes them in C. An array of two
   dimensions sized at run time comes as a pointer to its first point, row
   after row: point (i, j) of n rows of m columns, counted from 1, is
   x[(i - 1) * m + (j - 1)]. INTEGER values come by value, RESULT arrays
   are written through their pointers. */

/* b(i, j) = 2 a(i, j) + j */
void Fill(int n, int m, double *a, double *b) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            b[i * m + j] = 2.0 * a[i * m + j] + (j + 1);
}

/* d(i, j) = c(i, j) + 100 i, three columns */
void Rows(int n, double *c, double *d) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < 3; ++j)
            d[i * 3 + j] = c[i * 3 + j] + 100.0 * (i + 1);
}

/* f(i, j) = e(i, j) * (i + 1), two rows */
void Cols(int m, double *e, double *f) {
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < m; ++j)
            f[i * m + j] = e[i * m + j] * (i + 2);
}

/* x(n, 2): the second point of the last row */
double Peek(int n, int m, double *x) { return x[(n - 1) * m + 1]; }
