C     Hand-written examples/jacobi.hop in double precision.
      PROGRAM JACOBI
      INTEGER N, MAXST
      DOUBLE PRECISION TOL
      PARAMETER (N = 32, MAXST = 5000, TOL = 1.0D-3)
      DOUBLE PRECISION U(N, N), UOLD(N, N), CHANGE
      INTEGER I, J, STEPS
      DO I = 1, N
        DO J = 1, N
          U(I, J) = 0.0D0
        ENDDO
      ENDDO
      DO J = 1, N
        U(1, J) = 100.0D0
        U(N, J) = 0.0D0
      ENDDO
      DO I = 2, N - 1
        U(I, 1) = 50.0D0 - I
        U(I, N) = 20.0D0 + I * 0.5D0
      ENDDO
      STEPS = 0
   10 CONTINUE
      UOLD = U
      CHANGE = 0.0D0
      DO I = 2, N - 1
        DO J = 2, N - 1
          U(I, J) = (UOLD(I - 1, J) + UOLD(I + 1, J) + UOLD(I, J - 1)
     >      + UOLD(I, J + 1)) * 0.25D0
          CHANGE = MAX(CHANGE, DABS(U(I, J) - UOLD(I, J)))
        ENDDO
      ENDDO
      STEPS = STEPS + 1
      IF (STEPS .LT. MAXST .AND. CHANGE .GE. TOL) GOTO 10
      WRITE(6, 100) STEPS
      WRITE(6, 101)
      WRITE(6, 102) ((U(I, J), J=1,N), I=1,N)
  100 FORMAT (1X,'steps=',I6)
  101 FORMAT (1X,'u=')
  102 FORMAT (32(4(1X,8F10.4/)))
      END
