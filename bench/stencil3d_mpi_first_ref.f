C     The diffusion of bench/stencil3d.hop written by hand in Fortran with
C     MPI in its best form for blocks of the first index, as the source
C     distributes it: each process holds a block of the planes of the first
C     index, the fastest in memory, with a ghost plane on each side; two
C     arrays taking turns; a step packs its border planes, which are
C     strided, sends and receives one whole plane to and from each
C     neighbour, and copies the received planes into the ghost planes.
C     After an odd number of steps the newest values are copied back once.
      PROGRAM STCMPF
      INCLUDE 'mpif.h'
      INTEGER N, STEPS
      PARAMETER (N = 192, STEPS = 40)
      DOUBLE PRECISION, ALLOCATABLE :: U(:, :, :), V(:, :, :)
      DOUBLE PRECISION, ALLOCATABLE :: SB(:, :), RB(:, :)
      DOUBLE PRECISION PART, TOTAL
      INTEGER I, J, K, S, RANK, SIZE, LO, HI, IERR, UP, DOWN
      CALL MPI_INIT(IERR)
      CALL MPI_COMM_RANK(MPI_COMM_WORLD, RANK, IERR)
      CALL MPI_COMM_SIZE(MPI_COMM_WORLD, SIZE, IERR)
      LO = RANK * N / SIZE + 1
      HI = (RANK + 1) * N / SIZE
      DOWN = RANK - 1
      UP = RANK + 1
      IF (DOWN .LT. 0) DOWN = MPI_PROC_NULL
      IF (UP .GE. SIZE) UP = MPI_PROC_NULL
      ALLOCATE (U(LO - 1:HI + 1, N, N), V(LO - 1:HI + 1, N, N))
      ALLOCATE (SB(N, N), RB(N, N))
      CALL START(U, LO, HI)
      CALL START(V, LO, HI)
      DO S = 1, STEPS, 2
        CALL SWAP(U, LO, HI, UP, DOWN, SB, RB)
        CALL STEP(U, V, LO, HI)
        IF (S .LT. STEPS) THEN
          CALL SWAP(V, LO, HI, UP, DOWN, SB, RB)
          CALL STEP(V, U, LO, HI)
        END IF
      END DO
      IF (MOD(STEPS, 2) .EQ. 1) CALL COPY(V, U, LO, HI)
      PART = 0.0D0
      DO K = 1, N
        DO J = 1, N
          DO I = LO, HI
            PART = PART + U(I, J, K)
          END DO
        END DO
      END DO
      CALL MPI_REDUCE(PART, TOTAL, 1, MPI_DOUBLE_PRECISION, MPI_SUM, 0,
     >                MPI_COMM_WORLD, IERR)
      IF (RANK .EQ. 0) THEN
        WRITE (6, 100) STEPS
        WRITE (6, 110) TOTAL
      END IF
      CALL MPI_FINALIZE(IERR)
  100 FORMAT (1X, 'steps=', I6)
  110 FORMAT (1X, 'total=', F24.10)
      END

C     The faces and the inner points' start of the block's planes.
      SUBROUTINE START(U, LO, HI)
      INTEGER N
      PARAMETER (N = 192)
      INTEGER LO, HI
      DOUBLE PRECISION U(LO - 1:HI + 1, N, N)
      INTEGER I, J, K
      DO K = 1, N
        DO J = 1, N
          DO I = LO, HI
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
      END

C     The neighbours' border planes into the ghost planes, through
C     contiguous buffers.
      SUBROUTINE SWAP(U, LO, HI, UP, DOWN, SB, RB)
      INCLUDE 'mpif.h'
      INTEGER N
      PARAMETER (N = 192)
      INTEGER LO, HI, UP, DOWN, IERR, J, K
      DOUBLE PRECISION U(LO - 1:HI + 1, N, N), SB(N, N), RB(N, N)
      INTEGER STATUS(MPI_STATUS_SIZE)
      DO K = 1, N
        DO J = 1, N
          SB(J, K) = U(HI, J, K)
        END DO
      END DO
      CALL MPI_SENDRECV(SB, N * N, MPI_DOUBLE_PRECISION, UP, 1,
     >                  RB, N * N, MPI_DOUBLE_PRECISION,
     >                  DOWN, 1, MPI_COMM_WORLD, STATUS, IERR)
      IF (DOWN .NE. MPI_PROC_NULL) THEN
        DO K = 1, N
          DO J = 1, N
            U(LO - 1, J, K) = RB(J, K)
          END DO
        END DO
      END IF
      DO K = 1, N
        DO J = 1, N
          SB(J, K) = U(LO, J, K)
        END DO
      END DO
      CALL MPI_SENDRECV(SB, N * N, MPI_DOUBLE_PRECISION, DOWN,
     >                  2, RB, N * N,
     >                  MPI_DOUBLE_PRECISION, UP, 2, MPI_COMM_WORLD,
     >                  STATUS, IERR)
      IF (UP .NE. MPI_PROC_NULL) THEN
        DO K = 1, N
          DO J = 1, N
            U(HI + 1, J, K) = RB(J, K)
          END DO
        END DO
      END IF
      END

C     One step from U into V on the block's inner planes.
      SUBROUTINE STEP(U, V, LO, HI)
      INTEGER N
      PARAMETER (N = 192)
      INTEGER LO, HI
      DOUBLE PRECISION U(LO - 1:HI + 1, N, N), V(LO - 1:HI + 1, N, N)
      INTEGER I, J, K
      DO K = 2, N - 1
        DO J = 2, N - 1
          DO I = MAX(LO, 2), MIN(HI, N - 1)
            V(I, J, K) = U(I, J, K) + 0.1D0 * (U(I - 1, J, K)
     >        + U(I + 1, J, K) + U(I, J - 1, K) + U(I, J + 1, K)
     >        + U(I, J, K - 1) + U(I, J, K + 1) - 6.0D0 * U(I, J, K))
          END DO
        END DO
      END DO
      END

C     The newest inner values back into U.
      SUBROUTINE COPY(V, U, LO, HI)
      INTEGER N
      PARAMETER (N = 192)
      INTEGER LO, HI
      DOUBLE PRECISION U(LO - 1:HI + 1, N, N), V(LO - 1:HI + 1, N, N)
      INTEGER I, J, K
      DO K = 2, N - 1
        DO J = 2, N - 1
          DO I = MAX(LO, 2), MIN(HI, N - 1)
            U(I, J, K) = V(I, J, K)
          END DO
        END DO
      END DO
      END
