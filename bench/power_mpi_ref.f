C     The power iteration of bench/power_seq.hop written by hand in
C     Fortran with MPI in its best form: each process holds a block of the
C     matrix's rows and adds the columns into its rows of the product,
C     running down the memory; one combining call for the sum of the
C     squares and one that gathers the normalised vector a step.
      PROGRAM POWMPI
      INCLUDE 'mpif.h'
      INTEGER N, STEPS
      PARAMETER (N = 3000, STEPS = 60)
      DOUBLE PRECISION, ALLOCATABLE :: A(:, :), Y(:)
      DOUBLE PRECISION X(N), NORM, TOTAL, PART
      INTEGER, ALLOCATABLE :: COUNTS(:), STARTS(:)
      INTEGER I, J, K, P, RANK, SIZE, LO, HI, IERR
      CALL MPI_INIT(IERR)
      CALL MPI_COMM_RANK(MPI_COMM_WORLD, RANK, IERR)
      CALL MPI_COMM_SIZE(MPI_COMM_WORLD, SIZE, IERR)
      ALLOCATE (COUNTS(0:SIZE - 1), STARTS(0:SIZE - 1))
      DO 5 P = 0, SIZE - 1
        STARTS(P) = P * N / SIZE
        COUNTS(P) = (P + 1) * N / SIZE - STARTS(P)
    5 CONTINUE
      LO = STARTS(RANK) + 1
      HI = STARTS(RANK) + COUNTS(RANK)
      ALLOCATE (A(LO:HI, N), Y(LO:HI))
      DO 20 J = 1, N
        DO 10 I = LO, HI
          A(I, J) = 1.0D0 / (I + J - 1)
   10   CONTINUE
   20 CONTINUE
      DO 30 I = 1, N
        X(I) = 1.0D0
   30 CONTINUE
      DO 90 K = 1, STEPS
        DO 40 I = LO, HI
          Y(I) = 0.0D0
   40   CONTINUE
        DO 60 J = 1, N
          DO 50 I = LO, HI
            Y(I) = Y(I) + A(I, J) * X(J)
   50     CONTINUE
   60   CONTINUE
        PART = 0.0D0
        DO 70 I = LO, HI
          PART = PART + Y(I) * Y(I)
   70   CONTINUE
        CALL MPI_ALLREDUCE(PART, TOTAL, 1, MPI_DOUBLE_PRECISION,
     >                     MPI_SUM, MPI_COMM_WORLD, IERR)
        NORM = SQRT(TOTAL)
        DO 80 I = LO, HI
          Y(I) = Y(I) / NORM
   80   CONTINUE
        CALL MPI_ALLGATHERV(Y, COUNTS(RANK), MPI_DOUBLE_PRECISION, X,
     >                      COUNTS, STARTS, MPI_DOUBLE_PRECISION,
     >                      MPI_COMM_WORLD, IERR)
   90 CONTINUE
      IF (RANK .EQ. 0) THEN
        WRITE (6, 100) STEPS
        WRITE (6, 110) NORM
      END IF
      CALL MPI_FINALIZE(IERR)
  100 FORMAT (1X, 'steps=', I6)
  110 FORMAT (1X, 'lambda=', F20.12)
      END
