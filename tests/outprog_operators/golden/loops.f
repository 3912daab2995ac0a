C Velix+ generated program
C Generated from loops.hop
C Target type: FORTRAN
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART Loops
C $DIR OPTIONS: fseq nodebug 
C $DIR {"loops.hop", 5, 0}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
      PROGRAM Loops

      INTEGER, PARAMETER :: N=10
      REAL , SAVE :: a(N),b(N),c(5)
      INTEGER , SAVE :: i

C Operator file: loops.hop line: 13 col: 16
      DO i = 1, N
      a(i) = i * 2
      ENDDO
C Operator file: loops.hop line: 14 col: 19
      DO i = 1, N - 1
      b(i) = a(i + 1)
      ENDDO
C Operator file: loops.hop line: 15 col: 19
      b(N) = a(1)
C Operator file: loops.hop line: 16 col: 19
      DO i = 1, 5
      c(i) = a(i * 2) - b(i + 1)
      ENDDO
C Operator file: loops.hop line: 17 col: 10
      WRITE(6,1)
      WRITE(6,2) (c(i), i=1,5)
      WRITE(6,3)
    3 FORMAT ()
    2 FORMAT (1(1X,5E15.8/))
    1 FORMAT (1X,'c=')
      END
