C Velix+ generated program
C Generated from colsums.hop
C Target type: FORTRAN
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART ColSums
C $DIR OPTIONS: fseq nodebug 
C $DIR {"colsums.hop", 8, 0}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
      PROGRAM ColSums

      INTEGER, PARAMETER :: N=4
      INTEGER, PARAMETER :: K=3
      DOUBLE PRECISION , SAVE :: a(N, N),b(N, N),x(N),p(N, K),q(K, N)
     >,y(N),z(N),Total,Total1,c(N, N)
      INTEGER , SAVE :: j,i,k1
      REAL , SAVE :: r(N)

C Operator file: colsums.hop line: 25 col: 16
      DO j = 1, N
      DO i = 1, N
      a(i, j) = i + j
      ENDDO
      ENDDO
C Operator file: colsums.hop line: 26 col: 17
      DO i = 1, N
      DO j = 1, N
      b(j, i) = i - j
      ENDDO
      ENDDO
C Operator file: colsums.hop line: 27 col: 16
      DO i = 1, N
      x(i) = i
      ENDDO
C Operator file: colsums.hop line: 28 col: 17
      DO k1 = 1, K
      DO i = 1, N
      p(i, k1) = i * k1
      ENDDO
      ENDDO
C Operator file: colsums.hop line: 29 col: 17
      DO j = 1, N
      DO k1 = 1, K
      q(k1, j) = k1 + j
      ENDDO
      ENDDO
C Operator file: colsums.hop line: 30 col: 16
      DO i = 1, N
      y(i) = 0.0
      ENDDO
      DO j = 1, N
      DO i = 1, N
      y(i) = y(i) + a(i, j) * x(j)
      ENDDO
      ENDDO
C Operator file: colsums.hop line: 31 col: 16
      DO i = 1, N
      Total = 0.0
      DO j = 1, N
      Total = Total + b(j, i) * x(j)
      ENDDO
      z(i) = Total
      ENDDO
C Operator file: colsums.hop line: 32 col: 16
      DO i = 1, N
      Total1 = 0.0
      DO j = 1, N
      Total1 = Total1 + a(i, j) * x(j)
      ENDDO
      r(i) = Total1
      ENDDO
C Operator file: colsums.hop line: 33 col: 16
      DO j = 1, N
      DO i = 1, N
      c(i, j) = 0.0
      ENDDO
      ENDDO
      DO j = 1, N
      DO k1 = 1, K
      DO i = 1, N
      c(i, j) = c(i, j) + p(i, k1) * q(k1, j)
      ENDDO
      ENDDO
      ENDDO
C Operator file: colsums.hop line: 34 col: 10
      WRITE(6,1)
      WRITE(6,2) (y(i), i=1,N)
      WRITE(6,3)
C Operator file: colsums.hop line: 35 col: 10
      WRITE(6,4)
      WRITE(6,2) (z(i), i=1,N)
      WRITE(6,3)
C Operator file: colsums.hop line: 36 col: 10
      WRITE(6,5)
      WRITE(6,2) (r(i), i=1,N)
      WRITE(6,3)
C Operator file: colsums.hop line: 37 col: 10
      WRITE(6,6)
      WRITE(6,7) ((c(i, j), j=1,N), i=1,N)
      WRITE(6,3)
    3 FORMAT ()
    7 FORMAT ((4(1X,4F8.1/)))
    6 FORMAT (1X,'c=')
    5 FORMAT (1X,'r=')
    1 FORMAT (1X,'y=')
    4 FORMAT (1X,'z=')
    2 FORMAT (1X,4F8.1)
      END
