C     The relaxation of bench/jacobi_mpi.hop (2048 x 2048, 300 sweeps
C     unless the largest change falls below TOL first) written by hand in
C     Fortran with MPI in its best form: each process holds a block of the
C     columns (the last index, contiguous in memory) with a ghost column on
C     each side; two grids taking turns; a sweep sends and receives one
C     column to and from each neighbour, finds the largest change of its
C     block as it goes, and one MPI_ALLREDUCE combines the blocks' changes.
      PROGRAM HEATMP
      INCLUDE 'mpif.h'
      INTEGER N, MAXST
      PARAMETER (N = 2048, MAXST = 300)
      DOUBLE PRECISION TOL
      PARAMETER (TOL = 1.0D-9)
      DOUBLE PRECISION, ALLOCATABLE :: U(:, :), V(:, :)
      DOUBLE PRECISION PART, CHANGE, TOTAL
      INTEGER K, RANK, SIZE, LO, HI, IERR, LEFT, RIGHT
      CALL MPI_INIT(IERR)
      CALL MPI_COMM_RANK(MPI_COMM_WORLD, RANK, IERR)
      CALL MPI_COMM_SIZE(MPI_COMM_WORLD, SIZE, IERR)
      LO = RANK * N / SIZE + 1
      HI = (RANK + 1) * N / SIZE
      LEFT = RANK - 1
      RIGHT = RANK + 1
      IF (LEFT .LT. 0) LEFT = MPI_PROC_NULL
      IF (RIGHT .GE. SIZE) RIGHT = MPI_PROC_NULL
      ALLOCATE (U(N, LO - 1:HI + 1), V(N, LO - 1:HI + 1))
      CALL START(U, LO, HI)
      CALL START(V, LO, HI)
      K = 0
   10 CONTINUE
      CALL SWEEP(U, V, LO, HI, LEFT, RIGHT, PART)
      CALL MPI_ALLREDUCE(PART, CHANGE, 1, MPI_DOUBLE_PRECISION, MPI_MAX,
     >                   MPI_COMM_WORLD, IERR)
      K = K + 1
      IF (K .GE. MAXST .OR. CHANGE .LT. TOL) GOTO 20
      CALL SWEEP(V, U, LO, HI, LEFT, RIGHT, PART)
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

C     The edges and the inside's start of the block's columns.
      SUBROUTINE START(U, LO, HI)
      INTEGER N
      PARAMETER (N = 2048)
      INTEGER LO, HI
      DOUBLE PRECISION U(N, LO - 1:HI + 1)
      INTEGER I, J
      DO J = LO, HI
        U(1, J) = 100.0D0
        DO I = 2, N - 1
          IF (J .EQ. 1) THEN
            U(I, J) = 50.0D0 - I * 0.01D0
          ELSE IF (J .EQ. N) THEN
            U(I, J) = 20.0D0 + I * 0.005D0
          ELSE
            U(I, J) = 0.0D0
          END IF
        END DO
        U(N, J) = 0.0D0
      END DO
      END

C     The neighbours' border columns into the ghost columns, then one
C     sweep from U into V on the block's inner columns; PART is the
C     block's largest change.
      SUBROUTINE SWEEP(U, V, LO, HI, LEFT, RIGHT, PART)
      INCLUDE 'mpif.h'
      INTEGER N
      PARAMETER (N = 2048)
      INTEGER LO, HI, LEFT, RIGHT, IERR
      DOUBLE PRECISION U(N, LO - 1:HI + 1), V(N, LO - 1:HI + 1), PART, D
      INTEGER STATUS(MPI_STATUS_SIZE), I, J
      CALL MPI_SENDRECV(U(1, HI), N, MPI_DOUBLE_PRECISION, RIGHT, 1,
     >                  U(1, LO - 1), N, MPI_DOUBLE_PRECISION, LEFT, 1,
     >                  MPI_COMM_WORLD, STATUS, IERR)
      CALL MPI_SENDRECV(U(1, LO), N, MPI_DOUBLE_PRECISION, LEFT, 2,
     >                  U(1, HI + 1), N, MPI_DOUBLE_PRECISION, RIGHT, 2,
     >                  MPI_COMM_WORLD, STATUS, IERR)
      PART = 0.0D0
      DO J = MAX(LO, 2), MIN(HI, N - 1)
        DO I = 2, N - 1
          V(I, J) = (U(I - 1, J) + U(I + 1, J) + U(I, J - 1)
     >      + U(I, J + 1)) * 0.25D0
          D = ABS(V(I, J) - U(I, J))
          PART = MAX(PART, D)
        END DO
      END DO
      END

C     The sum of the block's columns.
      SUBROUTINE BLKSUM(U, LO, HI, PART)
      INTEGER N
      PARAMETER (N = 2048)
      INTEGER LO, HI
      DOUBLE PRECISION U(N, LO - 1:HI + 1), PART
      INTEGER I, J
      PART = 0.0D0
      DO J = LO, HI
        DO I = 1, N
          PART = PART + U(I, J)
        END DO
      END DO
      END
