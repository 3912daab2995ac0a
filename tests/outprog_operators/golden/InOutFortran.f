C Velix+ generated program
C Generated from inout.hop
C Target type: FORTRAN
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART InOut
C $DIR OPTIONS: fseq nodebug 
C $DIR {"inout.hop", 5, 0}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
      PROGRAM InOut

      INTEGER, PARAMETER :: N=3
      REAL , SAVE :: factor,w(2 * N),y(2 * N)
      INTEGER , SAVE :: i,file9 = 0

C Operator file: inout.hop line: 12 col: 9
      OPEN(UNIT=8,FILE='velix.dat',STATUS='OLD',ERR=1)
      GOTO 2
    1 WRITE(6,3)
      STOP 1
    2 CONTINUE
      READ(8,*) factor
C Operator file: inout.hop line: 13 col: 9
      READ(8,*) (w(i), i=N + 1,2 * N)
      CLOSE(8)
C Operator file: inout.hop line: 14 col: 20
      DO i = 1, N
      w(i) = i
      ENDDO
C Operator file: inout.hop line: 15 col: 16
      DO i = 1, 2 * N
      y(i) = w(i) * factor
      ENDDO
C Operator file: inout.hop line: 17 col: 10
      WRITE(6,4) factor
C Operator file: inout.hop line: 16 col: 10
      IF (file9 .EQ. 0) THEN
      OPEN(UNIT=9,FILE='out.txt',STATUS='REPLACE')
      ELSE
      OPEN(UNIT=9,FILE='out.txt',POSITION='APPEND')
      END IF
      file9 = 1
      WRITE(9,5)
      WRITE(9,6) (y(i), i=1,2 * N)
      WRITE(9,7)
      CLOSE(9)
    7 FORMAT ()
    3 FORMAT ('Error while open file ''velix.dat''')
    4 FORMAT (1X,'factor=',F9.3)
    5 FORMAT (1X,'y=')
    6 FORMAT (1X,6F9.3)
      END
