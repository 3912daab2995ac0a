C     The relaxation of bench/jacobi_residual.hop written by hand in
C     Fortran: two grids that take turns, each sweep writing one from the
C     other and finding the largest change as it goes.
      PROGRAM JACREF
      INTEGER N, STEPS
      PARAMETER (N = 2048, STEPS = 100)
      DOUBLE PRECISION TOL
      PARAMETER (TOL = 1.0D-30)
      DOUBLE PRECISION A(N, N), B(N, N), CHANGE, TOTAL, CORNER
      SAVE A, B
      INTEGER I, J, K
      DO 10 J = 1, N
        A(1, J) = 100.0D0
        B(1, J) = 100.0D0
        A(N, J) = 0.0D0
        B(N, J) = 0.0D0
   10 CONTINUE
      DO 20 I = 2, N - 1
        A(I, 1) = 50.0D0 - I
        B(I, 1) = 50.0D0 - I
        A(I, N) = 20.0D0 + I * 0.5D0
        B(I, N) = 20.0D0 + I * 0.5D0
   20 CONTINUE
      K = 0
   30 CONTINUE
      CALL SWEEP(A, B, N, CHANGE)
      K = K + 1
      IF (K .GE. STEPS .OR. CHANGE .LT. TOL) GOTO 40
      CALL SWEEP(B, A, N, CHANGE)
      K = K + 1
      IF (K .GE. STEPS .OR. CHANGE .LT. TOL) GOTO 50
      GOTO 30
   50 CONTINUE
      CALL RESULT(B, N, TOTAL, CORNER)
      GOTO 60
   40 CONTINUE
      CALL RESULT(A, N, TOTAL, CORNER)
   60 CONTINUE
      WRITE (*, '(A, I6)') 'steps=', K
      WRITE (*, '(A, F20.6)') 'total=', TOTAL
      WRITE (*, '(A, F14.8)') 'corner=', CORNER
      END

C     Writes the inside of DST from SRC; CHANGE is the largest change.
      SUBROUTINE SWEEP(DST, SRC, N, CHANGE)
      INTEGER N, I, J
      DOUBLE PRECISION DST(N, N), SRC(N, N), CHANGE, V, D
      CHANGE = 0.0D0
      DO 20 J = 2, N - 1
        DO 10 I = 2, N - 1
          V = (SRC(I - 1, J) + SRC(I + 1, J) + SRC(I, J - 1)
     >         + SRC(I, J + 1)) * 0.25D0
          DST(I, J) = V
          D = ABS(V - SRC(I, J))
          IF (CHANGE .LT. D) CHANGE = D
   10   CONTINUE
   20 CONTINUE
      END

C     The sum over the grid in the source's order, and the point (10, 10).
      SUBROUTINE RESULT(U, N, TOTAL, CORNER)
      INTEGER N, I, J
      DOUBLE PRECISION U(N, N), TOTAL, CORNER
      TOTAL = 0.0D0
      DO 20 I = 1, N
        DO 10 J = 1, N
          TOTAL = TOTAL + U(I, J)
   10   CONTINUE
   20 CONTINUE
      CORNER = U(10, 10)
      END
