C     The relaxation of bench/jacobi_mpi.hop (2048 x 2048, 300 sweeps
C     unless the largest change falls below TOL first) written by hand in
C     Fortran with MPI in its best form for blocks of the first index, as
C     the source distributes it and in the generated program's block
C     sizes: each process holds a block of the rows (the first index, the
C     fastest in memory) with a ghost row on each side; two grids taking
C     turns; a sweep packs its border rows, which are strided, sends and
C     receives one row to and from each neighbour, copies the received
C     rows into the ghost rows, finds the largest change of its block as
C     it goes, and one MPI_ALLREDUCE combines the blocks' changes.
      PROGRAM HEATMF
      INCLUDE 'mpif.h'
      INTEGER N, MAXST
      PARAMETER (N = 2048, MAXST = 300)
      DOUBLE PRECISION TOL
      PARAMETER (TOL = 1.0D-9)
      DOUBLE PRECISION, ALLOCATABLE :: U(:, :), V(:, :)
      DOUBLE PRECISION SB(N), RB(N), PART, CHANGE, TOTAL
      INTEGER K, RANK, SIZE, BLOCK, LO, HI, IERR, UP, DOWN
      CALL MPI_INIT(IERR)
      CALL MPI_COMM_RANK(MPI_COMM_WORLD, RANK, IERR)
      CALL MPI_COMM_SIZE(MPI_COMM_WORLD, SIZE, IERR)
      BLOCK = (N + SIZE - 1) / SIZE
      LO = RANK * BLOCK + 1
      HI = MIN((RANK + 1) * BLOCK, N)
      DOWN = RANK - 1
      UP = RANK + 1
      IF (DOWN .LT. 0) DOWN = MPI_PROC_NULL
      IF (UP .GE. SIZE) UP = MPI_PROC_NULL
      ALLOCATE (U(LO - 1:HI + 1, N), V(LO - 1:HI + 1, N))
      CALL START(U, LO, HI)
      CALL START(V, LO, HI)
      K = 0
   10 CONTINUE
      CALL SWEEP(U, V, LO, HI, UP, DOWN, SB, RB, PART)
      CALL MPI_ALLREDUCE(PART, CHANGE, 1, MPI_DOUBLE_PRECISION, MPI_MAX,
     >                   MPI_COMM_WORLD, IERR)
      K = K + 1
      IF (K .GE. MAXST .OR. CHANGE .LT. TOL) GOTO 20
      CALL SWEEP(V, U, LO, HI, UP, DOWN, SB, RB, PART)
      CALL MPI_ALLREDUCE(PART, CHANGE, 1, MPI_DOUBLE_PRECISION, MPI_MAX,
     >                   MPI_COMM_WORLD, IERR)
      K = K + 1
      IF (K .GE. MAXST .OR. CHANGE .LT. TOL) GOTO 30
      GOTO 10
C     After an odd number of sweeps the newest values are in V.
   20 CONTINUE
      CALL BLKSUM(V, LO, HI, PART)
      GOTO 40
   30 CONTINUE
      CALL BLKSUM(U, LO, HI, PART)
   40 CONTINUE
      CALL MPI_REDUCE(PART, TOTAL, 1, MPI_DOUBLE_PRECISION, MPI_SUM, 0,
     >                MPI_COMM_WORLD, IERR)
      IF (RANK .EQ. 0) THEN
        WRITE (6, 100) K
        WRITE (6, 110) CHANGE
        WRITE (6, 120) TOTAL
      END IF
      CALL MPI_FINALIZE(IERR)
  100 FORMAT (1X, 'steps=', I6)
  110 FORMAT (1X, 'change=', E16.8)
  120 FORMAT (1X, 'total=', E16.8)
      END

C     The edges and the inside's start of the block's rows.
      SUBROUTINE START(U, LO, HI)
      INTEGER N
      PARAMETER (N = 2048)
      INTEGER LO, HI
      DOUBLE PRECISION U(LO - 1:HI + 1, N)
      INTEGER I, J
      DO J = 1, N
        DO I = LO, HI
          IF (I .EQ. 1) THEN
            U(I, J) = 100.0D0
          ELSE IF (I .EQ. N) THEN
            U(I, J) = 0.0D0
          ELSE IF (J .EQ. 1) THEN
            U(I, J) = 50.0D0 - I * 0.01D0
          ELSE IF (J .EQ. N) THEN
            U(I, J) = 20.0D0 + I * 0.005D0
          ELSE
            U(I, J) = 0.0D0
          END IF
        END DO
      END DO
      END

C     The neighbours' border rows into the ghost rows through contiguous
C     buffers, then one sweep from U into V on the block's inner rows;
C     PART is the block's largest change.
      SUBROUTINE SWEEP(U, V, LO, HI, UP, DOWN, SB, RB, PART)
      INCLUDE 'mpif.h'
      INTEGER N
      PARAMETER (N = 2048)
      INTEGER LO, HI, UP, DOWN, IERR
      DOUBLE PRECISION U(LO - 1:HI + 1, N), V(LO - 1:HI + 1, N)
      DOUBLE PRECISION SB(N), RB(N), PART, D
      INTEGER STATUS(MPI_STATUS_SIZE), I, J
      DO J = 1, N
        SB(J) = U(HI, J)
      END DO
      CALL MPI_SENDRECV(SB, N, MPI_DOUBLE_PRECISION, UP, 1,
     >                  RB, N, MPI_DOUBLE_PRECISION, DOWN, 1,
     >                  MPI_COMM_WORLD, STATUS, IERR)
      IF (DOWN .NE. MPI_PROC_NULL) THEN
        DO J = 1, N
          U(LO - 1, J) = RB(J)
        END DO
      END IF
      DO J = 1, N
        SB(J) = U(LO, J)
      END DO
      CALL MPI_SENDRECV(SB, N, MPI_DOUBLE_PRECISION, DOWN, 2,
     >                  RB, N, MPI_DOUBLE_PRECISION, UP, 2,
     >                  MPI_COMM_WORLD, STATUS, IERR)
      IF (UP .NE. MPI_PROC_NULL) THEN
        DO J = 1, N
          U(HI + 1, J) = RB(J)
        END DO
      END IF
      PART = 0.0D0
      DO J = 2, N - 1
        DO I = MAX(LO, 2), MIN(HI, N - 1)
          V(I, J) = (U(I - 1, J) + U(I + 1, J) + U(I, J - 1)
     >      + U(I, J + 1)) * 0.25D0
          D = ABS(V(I, J) - U(I, J))
          PART = MAX(PART, D)
        END DO
      END DO
      END

C     The sum of the block's rows.
      SUBROUTINE BLKSUM(U, LO, HI, PART)
      INTEGER N
      PARAMETER (N = 2048)
      INTEGER LO, HI
      DOUBLE PRECISION U(LO - 1:HI + 1, N), PART
      INTEGER I, J
      PART = 0.0D0
      DO J = 1, N
        DO I = LO, HI
          PART = PART + U(I, J)
        END DO
      END DO
      END
