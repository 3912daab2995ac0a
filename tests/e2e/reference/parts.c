/* Hand-written examples/parts.hop: Smooth and Relax as C functions. */
#include <stdio.h>

/* Smooths arrays of eight points with weights 1, 2, 1 over 4, relaxes two double arrays for twenty
   sweeps, and prints the results. The smoothing is chained from a through b to c. */
#define N 8
#define STEPS 20

static void Smooth(const float *x, float *y) {
    y[0] = x[0];
    y[N - 1] = x[N - 1];
    for (int i = 1; i < N - 1; i++)
        y[i] = (x[i - 1] + 2.0f * x[i] + x[i + 1]) * 0.25f;
}

/* A sweep reads old and writes v, so the order of the points does not matter; the end points keep
   the values of f. */
static void Relax(const double *f, double *v, int *sweeps) {
    double old[N];
    for (int i = 0; i < N; i++)
        v[i] = old[i] = f[i];
    *sweeps = 0;
    for (int t = 1;; t++) {
        for (int i = 1; i < N - 1; i++)
            v[i] = 0.5 * old[i] + 0.25 * (old[i - 1] + old[i + 1]);
        *sweeps += 1;
        /* Leaving after the count makes the result 20 sweeps, with v holding the last one. */
        if (t >= STEPS)
            break;
        for (int i = 0; i < N; i++)
            old[i] = v[i];
    }
}

static void Print(const char *name, const float *v, int n) {
    printf("%s=\n", name);
    for (int i = 0; i < n; i++)
        printf(" %10.4f", v[i]);
    printf("\n");
}

static void PrintDouble(const char *name, const double *v) {
    printf("%s=\n", name);
    for (int i = 0; i < N; i++)
        printf(" %12.6f", v[i]);
    printf("\n");
}

int main(void) {
    float a[N], b[N], c[N], g[2 * N], h[2 * N];
    double p[N], q[N], r1[N], r2[N];
    int n1, n2;
    for (int i = 1; i <= N; i++)
        a[i - 1] = (i % 3) * 4.0f;
    Smooth(a, b);
    Smooth(b, c);
    /* Smooth writes only the second half of h, so the first half must already hold g. */
    for (int i = 1; i <= 2 * N; i++)
        h[i - 1] = g[i - 1] = i * i * 0.5f;
    Smooth(g + N, h + N);
    for (int i = 1; i <= N; i++) {
        p[i - 1] = i * (12.0 - i);
        q[i - 1] = 80.0 - i * i;
    }
    Relax(p, r1, &n1);
    Relax(q, r2, &n2);
    Print("b", b, N);
    Print("c", c, N);
    Print("h", h, 2 * N);
    printf("n1=%5d\nn2=%5d\n", n1, n2);
    PrintDouble("r1", r1);
    PrintDouble("r2", r2);
    return 0;
}
