C     The step of bench/step_reductions.hop written by hand in Fortran
C     with OpenMP in its best form: one array updated in place, the four
C     reductions taken in the loop that writes the values, one parallel
C     region around all steps. Without -fopenmp it is the sequential
C     program.
      PROGRAM REDOMP
      INTEGER N, STEPS
      PARAMETER (N = 10000000, STEPS = 20)
      DOUBLE PRECISION U(N), TOTAL, TOP, BOTTOM, SQUARES, V
      SAVE U
      INTEGER I, K
!$OMP PARALLEL PRIVATE(K, V)
!$OMP DO
      DO 10 I = 1, N
        U(I) = 1.0D0 / I
   10 CONTINUE
!$OMP END DO
      DO 30 K = 1, STEPS
!$OMP SINGLE
        TOTAL = 0.0D0
        SQUARES = 0.0D0
        TOP = -HUGE(TOP)
        BOTTOM = HUGE(BOTTOM)
!$OMP END SINGLE
!$OMP DO REDUCTION(+: TOTAL, SQUARES) REDUCTION(MAX: TOP)
!$OMP& REDUCTION(MIN: BOTTOM)
        DO 20 I = 1, N
          V = 0.5D0 * U(I) + 0.25D0 * U(I) * U(I)
          U(I) = V
          TOTAL = TOTAL + V
          TOP = MAX(TOP, V)
          BOTTOM = MIN(BOTTOM, V)
          SQUARES = SQUARES + V * V
   20   CONTINUE
!$OMP END DO
   30 CONTINUE
!$OMP END PARALLEL
      WRITE (6, 100) STEPS
      WRITE (6, 110) TOTAL
      WRITE (6, 120) TOP
      WRITE (6, 130) BOTTOM
      WRITE (6, 140) SQUARES
  100 FORMAT (1X, 'steps=', I6)
  110 FORMAT (1X, 'total=', E24.16)
  120 FORMAT (1X, 'top=', E24.16)
  130 FORMAT (1X, 'bottom=', E24.16)
  140 FORMAT (1X, 'squares=', E24.16)
      END
