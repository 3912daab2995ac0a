C     The relaxation of bench/jacobi_mpi.hop (2048 x 2048, 300 sweeps
C     unless the largest change falls below TOL first) written by hand in
C     Fortran with OpenMP in its best form: two grids taking turns, one
C     parallel region around all sweeps, the columns shared among the
C     threads, the largest change found in the sweep by a reduction. The
C     two sweeps of a round reduce into two variables, so that no thread
C     clears one while another still tests it. Without -fopenmp it is the
C     sequential program.
      PROGRAM HEATMP
      INTEGER N, MAXST
      PARAMETER (N = 2048, MAXST = 300)
      DOUBLE PRECISION TOL
      PARAMETER (TOL = 1.0D-9)
      DOUBLE PRECISION U(N, N), V(N, N), C1, C2, CHANGE, TOTAL
      SAVE U, V
      INTEGER K
      TOTAL = 0.0D0
!$OMP PARALLEL PRIVATE(K)
      CALL START(U)
      CALL START(V)
      K = 0
   10 CONTINUE
!$OMP SINGLE
      C1 = 0.0D0
!$OMP END SINGLE
      CALL SWEEP(U, V, C1)
      K = K + 1
      IF (K .GE. MAXST .OR. C1 .LT. TOL) GOTO 20
!$OMP SINGLE
      C2 = 0.0D0
!$OMP END SINGLE
      CALL SWEEP(V, U, C2)
      K = K + 1
      IF (K .GE. MAXST .OR. C2 .LT. TOL) GOTO 30
      GOTO 10
C     After an odd number of sweeps the newest values are in V.
   20 CONTINUE
      CALL GRDSUM(V, TOTAL)
!$OMP SINGLE
      CHANGE = C1
!$OMP END SINGLE NOWAIT
      GOTO 40
   30 CONTINUE
      CALL GRDSUM(U, TOTAL)
!$OMP SINGLE
      CHANGE = C2
!$OMP END SINGLE NOWAIT
   40 CONTINUE
!$OMP MASTER
      WRITE (6, 100) K
!$OMP END MASTER
!$OMP END PARALLEL
      WRITE (6, 110) CHANGE
      WRITE (6, 120) TOTAL
  100 FORMAT (1X, 'steps=', I6)
  110 FORMAT (1X, 'change=', E16.8)
  120 FORMAT (1X, 'total=', E16.8)
      END

C     The edges and the inside's start, the columns shared among the
C     threads.
      SUBROUTINE START(U)
      INTEGER N
      PARAMETER (N = 2048)
      DOUBLE PRECISION U(N, N)
      INTEGER I, J
!$OMP DO
      DO J = 1, N
        U(1, J) = 100.0D0
        DO I = 2, N - 1
          U(I, J) = 0.0D0
        END DO
        U(N, J) = 0.0D0
        IF (J .EQ. 1) THEN
          DO I = 2, N - 1
            U(I, J) = 50.0D0 - I * 0.01D0
          END DO
        ELSE IF (J .EQ. N) THEN
          DO I = 2, N - 1
            U(I, J) = 20.0D0 + I * 0.005D0
          END DO
        END IF
      END DO
!$OMP END DO
      END

C     One sweep from U into V; CHANGE, cleared before, becomes the
C     largest change.
      SUBROUTINE SWEEP(U, V, CHANGE)
      INTEGER N
      PARAMETER (N = 2048)
      DOUBLE PRECISION U(N, N), V(N, N), CHANGE, D
      INTEGER I, J
!$OMP DO PRIVATE(D) REDUCTION(MAX: CHANGE)
      DO J = 2, N - 1
        DO I = 2, N - 1
          V(I, J) = (U(I - 1, J) + U(I + 1, J) + U(I, J - 1)
     >      + U(I, J + 1)) * 0.25D0
          D = ABS(V(I, J) - U(I, J))
          CHANGE = MAX(CHANGE, D)
        END DO
      END DO
!$OMP END DO
      END

C     TOTAL, zero before, becomes the sum of U, the columns shared among
C     the threads.
      SUBROUTINE GRDSUM(U, TOTAL)
      INTEGER N
      PARAMETER (N = 2048)
      DOUBLE PRECISION U(N, N), TOTAL
      INTEGER I, J
!$OMP DO REDUCTION(+: TOTAL)
      DO J = 1, N
        DO I = 1, N
          TOTAL = TOTAL + U(I, J)
        END DO
      END DO
!$OMP END DO
      END
