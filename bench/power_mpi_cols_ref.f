C     The power iteration of bench/power_mpi.hop written by hand in
C     Fortran with MPI in its best form: each process holds a block of the
C     matrix's columns and of the vector, adds its columns into its share
C     of the whole product, running down the memory; one combining call
C     for the product a step, after which every process has the whole
C     product, its norm and its block of the next vector.
      PROGRAM POWCOL
      INCLUDE 'mpif.h'
      INTEGER N, STEPS
      PARAMETER (N = 3000, STEPS = 60)
      DOUBLE PRECISION, ALLOCATABLE :: A(:, :), X(:)
      DOUBLE PRECISION Y(N), PART(N), NORM
      INTEGER I, J, K, RANK, SIZE, LO, HI, IERR
      CALL MPI_INIT(IERR)
      CALL MPI_COMM_RANK(MPI_COMM_WORLD, RANK, IERR)
      CALL MPI_COMM_SIZE(MPI_COMM_WORLD, SIZE, IERR)
      LO = RANK * N / SIZE + 1
      HI = (RANK + 1) * N / SIZE
      ALLOCATE (A(N, LO:HI), X(LO:HI))
      DO 20 J = LO, HI
        DO 10 I = 1, N
          A(I, J) = 1.0D0 / (I + J - 1)
   10   CONTINUE
   20 CONTINUE
      DO 30 J = LO, HI
        X(J) = 1.0D0
   30 CONTINUE
      DO 90 K = 1, STEPS
        DO 40 I = 1, N
          PART(I) = 0.0D0
   40   CONTINUE
        DO 60 J = LO, HI
          DO 50 I = 1, N
            PART(I) = PART(I) + A(I, J) * X(J)
   50     CONTINUE
   60   CONTINUE
        CALL MPI_ALLREDUCE(PART, Y, N, MPI_DOUBLE_PRECISION, MPI_SUM,
     >                     MPI_COMM_WORLD, IERR)
        NORM = 0.0D0
        DO 70 I = 1, N
          NORM = NORM + Y(I) * Y(I)
   70   CONTINUE
        NORM = SQRT(NORM)
        DO 80 J = LO, HI
          X(J) = Y(J) / NORM
   80   CONTINUE
   90 CONTINUE
      IF (RANK .EQ. 0) THEN
        WRITE (6, 100) STEPS
        WRITE (6, 110) NORM
      END IF
      CALL MPI_FINALIZE(IERR)
  100 FORMAT (1X, 'steps=', I6)
  110 FORMAT (1X, 'lambda=', F20.12)
      END
