C     The step of bench/step_reductions.hop written by hand in Fortran
C     with MPI in its best form: each process holds a block of the points,
C     updated in place, and takes the four reductions of its block in the
C     loop that writes the values; two combining calls a step (the two
C     sums together, the largest and the negated smallest value together).
      PROGRAM REDMPI
      INCLUDE 'mpif.h'
      INTEGER N, STEPS
      PARAMETER (N = 10000000, STEPS = 20)
      DOUBLE PRECISION, ALLOCATABLE :: U(:)
      DOUBLE PRECISION SUMS(2), ALLSUM(2), EXTR(2), ALLEXT(2), V
      INTEGER I, K, RANK, SIZE, LO, HI, IERR
      CALL MPI_INIT(IERR)
      CALL MPI_COMM_RANK(MPI_COMM_WORLD, RANK, IERR)
      CALL MPI_COMM_SIZE(MPI_COMM_WORLD, SIZE, IERR)
      LO = RANK * (N / SIZE) + MIN(RANK, MOD(N, SIZE)) + 1
      HI = LO + N / SIZE - 1
      IF (RANK .LT. MOD(N, SIZE)) HI = HI + 1
      ALLOCATE (U(LO:HI))
      DO 10 I = LO, HI
        U(I) = 1.0D0 / I
   10 CONTINUE
      DO 30 K = 1, STEPS
        SUMS(1) = 0.0D0
        SUMS(2) = 0.0D0
        EXTR(1) = -HUGE(V)
        EXTR(2) = -HUGE(V)
        DO 20 I = LO, HI
          V = 0.5D0 * U(I) + 0.25D0 * U(I) * U(I)
          U(I) = V
          SUMS(1) = SUMS(1) + V
          SUMS(2) = SUMS(2) + V * V
          EXTR(1) = MAX(EXTR(1), V)
          EXTR(2) = MAX(EXTR(2), -V)
   20   CONTINUE
        CALL MPI_REDUCE(SUMS, ALLSUM, 2, MPI_DOUBLE_PRECISION, MPI_SUM,
     >                  0, MPI_COMM_WORLD, IERR)
        CALL MPI_REDUCE(EXTR, ALLEXT, 2, MPI_DOUBLE_PRECISION, MPI_MAX,
     >                  0, MPI_COMM_WORLD, IERR)
   30 CONTINUE
      IF (RANK .EQ. 0) THEN
        WRITE (6, 100) STEPS
        WRITE (6, 110) ALLSUM(1)
        WRITE (6, 120) ALLEXT(1)
        WRITE (6, 130) -ALLEXT(2)
        WRITE (6, 140) ALLSUM(2)
      END IF
      CALL MPI_FINALIZE(IERR)
  100 FORMAT (1X, 'steps=', I6)
  110 FORMAT (1X, 'total=', E24.16)
  120 FORMAT (1X, 'top=', E24.16)
  130 FORMAT (1X, 'bottom=', E24.16)
  140 FORMAT (1X, 'squares=', E24.16)
      END
