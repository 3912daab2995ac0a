C Velix+ generated program
C Generated from sharedsum.hop
C Target type: FORTRAN
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART SharedSum
C $DIR OPTIONS: fseq nodebug 
C $DIR {"sharedsum.hop", 7, 0}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
      PROGRAM SharedSum

      INTEGER, PARAMETER :: N=8
      INTEGER, PARAMETER :: M=6
      DOUBLE PRECISION , SAVE :: a(N, M),total,Total1
      INTEGER , SAVE :: j,i

C Operator file: sharedsum.hop line: 12 col: 19
      DO j = 1, M
      DO i = 1, N
      a(i, j) = i * 0.5D0 + j
      ENDDO
      ENDDO
C Operator file: sharedsum.hop line: 13 col: 3
      Total1 = 0.0
      DO i = 1, N
      DO j = 1, M
      Total1 = Total1 + a(i, j)
      ENDDO
      ENDDO
      total = Total1
C Operator file: sharedsum.hop line: 14 col: 10
      WRITE(6,1) total
    1 FORMAT (1X,'total=',F12.3)
      END
