C Velix+ generated program
C Generated from linesum.hop
C Target type: FORTRAN
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART LineSum
C $DIR OPTIONS: fseq nodebug 
C $DIR {"linesum.hop", 6, 0}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
      PROGRAM LineSum

      INTEGER, PARAMETER :: N=5
      INTEGER , SAVE :: t,stepsOld,steps,i
      DOUBLE PRECISION , SAVE :: x(N),Total

      t = 0
C Initial values of ITERATION t file: linesum.hop line: 12 - 19 col: 3
C Operator file: linesum.hop line: 13 col: 13
      stepsOld = 0
C Operator file: linesum.hop line: 14 col: 20
      DO i = 1, N
      x(i) = i
      ENDDO
C ITERATION t file: linesum.hop line: 12 - 19 col: 3
    1 CONTINUE
      t = t + 1
      Total = 0.0
C Operator file: linesum.hop line: 16 col: 18
      DO i = 1, N
      x(i) = x(i) * 0.5D0
      Total = Total + x(i)
      ENDDO
C Operator file: linesum.hop line: 17 col: 5
      steps = stepsOld + 1
C Operator file: linesum.hop line: 18 col: 15
      IF (Total .LT. 1.0D0) GOTO 2
      stepsOld = steps
      GOTO 1
C END ITERATION t file: linesum.hop line: 12 - 19 col: 3
    2 CONTINUE
C Operator file: linesum.hop line: 21 col: 10
      WRITE(6,3) steps
C Operator file: linesum.hop line: 22 col: 10
      WRITE(6,4)
      WRITE(6,5) (x(i), i=1,N)
      WRITE(6,6)
    6 FORMAT ()
    3 FORMAT (1X,'steps=',I4)
    4 FORMAT (1X,'x=')
    5 FORMAT (1X,5F10.5)
      END
