C     The power iteration of bench/power_seq.hop written by hand in
C     Fortran with OpenMP in its best form: one parallel region around all
C     steps; each thread takes a contiguous range of rows and adds the
C     columns into them, running down the memory, with the sum of the
C     squares of its rows; the normalised vector after. Three barriers a
C     step (the product, the norm, the normalisation). Without -fopenmp it
C     is the sequential program.
      PROGRAM POWOMP
      INTEGER N, STEPS
      PARAMETER (N = 3000, STEPS = 60)
      DOUBLE PRECISION A(N, N), X(N), Y(N), NORM, TOTAL
      SAVE A, X, Y
      INTEGER I, J, K, T, NT, LO, HI
!$    INTEGER OMP_GET_MAX_THREADS
      NT = 1
!$    NT = OMP_GET_MAX_THREADS()
      TOTAL = 0.0D0
!$OMP PARALLEL PRIVATE(K)
!$OMP DO
      DO 20 J = 1, N
        DO 10 I = 1, N
          A(I, J) = 1.0D0 / (I + J - 1)
   10   CONTINUE
   20 CONTINUE
!$OMP END DO NOWAIT
!$OMP DO
      DO 30 I = 1, N
        X(I) = 1.0D0
   30 CONTINUE
!$OMP END DO
      DO 90 K = 1, STEPS
!$OMP DO SCHEDULE(STATIC, 1) PRIVATE(I, J, LO, HI)
!$OMP& REDUCTION(+: TOTAL)
        DO 70 T = 0, NT - 1
          LO = T * N / NT + 1
          HI = (T + 1) * N / NT
          DO 40 I = LO, HI
            Y(I) = 0.0D0
   40     CONTINUE
          DO 60 J = 1, N
            DO 50 I = LO, HI
              Y(I) = Y(I) + A(I, J) * X(J)
   50       CONTINUE
   60     CONTINUE
          DO 65 I = LO, HI
            TOTAL = TOTAL + Y(I) * Y(I)
   65     CONTINUE
   70   CONTINUE
!$OMP END DO
!$OMP SINGLE
        NORM = SQRT(TOTAL)
        TOTAL = 0.0D0
!$OMP END SINGLE
!$OMP DO
        DO 80 I = 1, N
          X(I) = Y(I) / NORM
   80   CONTINUE
!$OMP END DO
   90 CONTINUE
!$OMP END PARALLEL
      WRITE (6, 100) STEPS
      WRITE (6, 110) NORM
  100 FORMAT (1X, 'steps=', I6)
  110 FORMAT (1X, 'lambda=', F20.12)
      END
