C     The power iteration of bench/power_seq.hop written by hand in
C     Fortran: the product runs down the columns of the matrix, each
C     element of the product taking its terms in the order of the columns.
      PROGRAM POWREF
      INTEGER N, STEPS
      PARAMETER (N = 3000, STEPS = 60)
      DOUBLE PRECISION A(N, N), X(N), Y(N), NORM, TOTAL
      SAVE A, X, Y
      INTEGER I, J, K
      DO 20 J = 1, N
        DO 10 I = 1, N
          A(I, J) = 1.0D0 / (I + J - 1)
   10   CONTINUE
   20 CONTINUE
      DO 30 I = 1, N
        X(I) = 1.0D0
   30 CONTINUE
      DO 90 K = 1, STEPS
        DO 40 I = 1, N
          Y(I) = 0.0D0
   40   CONTINUE
        DO 60 J = 1, N
          DO 50 I = 1, N
            Y(I) = Y(I) + A(I, J) * X(J)
   50     CONTINUE
   60   CONTINUE
        TOTAL = 0.0D0
        DO 70 I = 1, N
          TOTAL = TOTAL + Y(I) * Y(I)
   70   CONTINUE
        NORM = SQRT(TOTAL)
        DO 80 I = 1, N
          X(I) = Y(I) / NORM
   80   CONTINUE
   90 CONTINUE
      WRITE (6, 100) STEPS
      WRITE (6, 110) NORM
  100 FORMAT (1X, 'steps=', I6)
  110 FORMAT (1X, 'lambda=', F20.12)
      END
