C     The diffusion of bench/stencil3d.hop written by hand in Fortran with
C     OpenMP in its best form: two arrays taking turns, the planes of the
C     last index shared among the threads, each thread filling the planes
C     it will compute (their pages then lie by that thread), one parallel
C     region around all steps, one barrier a step. Without -fopenmp it is
C     the sequential program.
      PROGRAM STCOMP
      INTEGER N, STEPS
      PARAMETER (N = 192, STEPS = 40)
      DOUBLE PRECISION U(N, N, N), V(N, N, N), TOTAL
      SAVE U, V
      INTEGER I, J, K, S
      CALL START(U)
      CALL START(V)
      TOTAL = 0.0D0
!$OMP PARALLEL PRIVATE(S)
      DO S = 1, STEPS, 2
        CALL STEP(U, V)
        IF (S .LT. STEPS) CALL STEP(V, U)
      END DO
!$OMP END PARALLEL
      IF (MOD(STEPS, 2) .EQ. 1) THEN
        DO K = 1, N
          DO J = 1, N
            DO I = 1, N
              U(I, J, K) = V(I, J, K)
            END DO
          END DO
        END DO
      END IF
      DO I = 1, N
        DO J = 1, N
          DO K = 1, N
            TOTAL = TOTAL + U(I, J, K)
          END DO
        END DO
      END DO
      WRITE (6, 100) STEPS
      WRITE (6, 110) TOTAL
  100 FORMAT (1X, 'steps=', I6)
  110 FORMAT (1X, 'total=', F24.10)
      END

C     The faces and the inner points' start, the planes shared as the steps
C     share them.
      SUBROUTINE START(U)
      INTEGER N
      PARAMETER (N = 192)
      DOUBLE PRECISION U(N, N, N)
      INTEGER I, J, K
!$OMP PARALLEL DO PRIVATE(I, J)
      DO K = 1, N
        DO J = 1, N
          DO I = 1, N
            IF (I .EQ. 1) THEN
              U(I, J, K) = 1.0D0
            ELSE IF (I .EQ. N) THEN
              U(I, J, K) = 0.0D0
            ELSE IF (J .EQ. 1) THEN
              U(I, J, K) = 0.5D0
            ELSE IF (J .EQ. N) THEN
              U(I, J, K) = 0.25D0
            ELSE IF (K .EQ. 1) THEN
              U(I, J, K) = 0.001D0 * I
            ELSE IF (K .EQ. N) THEN
              U(I, J, K) = 0.002D0 * J
            ELSE
              U(I, J, K) = 0.0D0
            END IF
          END DO
        END DO
      END DO
!$OMP END PARALLEL DO
      END

C     One step from U into V, the planes shared among the threads.
      SUBROUTINE STEP(U, V)
      INTEGER N
      PARAMETER (N = 192)
      DOUBLE PRECISION U(N, N, N), V(N, N, N)
      INTEGER I, J, K
!$OMP DO
      DO K = 2, N - 1
        DO J = 2, N - 1
          DO I = 2, N - 1
            V(I, J, K) = U(I, J, K) + 0.1D0 * (U(I - 1, J, K)
     >        + U(I + 1, J, K) + U(I, J - 1, K) + U(I, J + 1, K)
     >        + U(I, J, K - 1) + U(I, J, K + 1) - 6.0D0 * U(I, J, K))
          END DO
        END DO
      END DO
!$OMP END DO
      END
