/* The externals of main.hop, as a user writes them in C. A copy of part of
   an array sized at run time comes as a pointer to its first point, row
   after row, counted from 1 in the copy: point (i, j) of k rows of m
   columns is x[(i - 1) * m + (j - 1)]. */

/* b(i, j) = 2 a(i, j) + 10 i + j */
void Twice(int k, int m, double *a, double *b) {
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < m; ++j)
            b[i * m + j] = 2.0 * a[i * m + j] + 10.0 * (i + 1) + (j + 1);
}

/* h(q, i, j) = g(q, i, j) + 1000 q - 7 i + j on p x n x m points */
void Shift(int p, int n, int m, double *g, double *h) {
    for (int q = 0; q < p; ++q)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < m; ++j)
                h[(q * n + i) * m + j] = g[(q * n + i) * m + j] + 1000.0 * (q + 1) - 7.0 * (i + 1) + (j + 1);
}
