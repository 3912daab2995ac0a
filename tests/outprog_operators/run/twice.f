C Velix+ generated program
C Generated from twice.hop
C Target type: FORTRAN
C $DIR CONFIG INFORMATION
C $DIR PART Grow
C $DIR OPTIONS: fseq nodebug 
C $DIR {"twice.hop", 4, 1, R start, R final, I n}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
      SUBROUTINE Grow(start, final, n)

      INTEGER, PARAMETER :: Steps=7
      REAL start,final
      INTEGER n
      INTEGER , SAVE :: t,nPrevious
      REAL , SAVE :: previous

      t = 0
C Initial values of ITERATION t file: twice.hop line: 8 - 15 col: 3
C Operator file: twice.hop line: 9 col: 13
      nPrevious = 0
C Operator file: twice.hop line: 10 col: 7
      previous = start
C ITERATION t file: twice.hop line: 8 - 15 col: 3
    1 CONTINUE
      t = t + 1
C Operator file: twice.hop line: 12 col: 5
      final = previous * 2.0
C Operator file: twice.hop line: 13 col: 5
      n = nPrevious + 1
C Operator file: twice.hop line: 14 col: 15
      IF (t .GE. Steps) GOTO 2
      previous = final
      nPrevious = n
      GOTO 1
C END ITERATION t file: twice.hop line: 8 - 15 col: 3
    2 CONTINUE
      RETURN
      END
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART Twice
C $DIR OPTIONS: fseq nodebug 
C $DIR {"twice.hop", 18, 0}
C $DIR proc:
C $DIR Grow
C $DIR {"twice.hop", 22, 1, R , R a, I na;"twice.hop", 23, 1, R , R b, I
C  nb}
C $DIR send:
C $DIR END OF CONFIG INFORMATION
      PROGRAM Twice

      INTEGER, PARAMETER :: Steps=7
      REAL , SAVE :: a,b
      INTEGER , SAVE :: na,nb

C Operator file: twice.hop line: 22 col: 3
      CALL Grow(1.0,a,na)
C Operator file: twice.hop line: 23 col: 3
      CALL Grow(3.0,b,nb)
C Operator file: twice.hop line: 24 col: 10
      WRITE(6,3) na
C Operator file: twice.hop line: 25 col: 10
      WRITE(6,4) nb
C Operator file: twice.hop line: 26 col: 10
      WRITE(6,5) a
C Operator file: twice.hop line: 27 col: 10
      WRITE(6,6) b
    5 FORMAT (1X,'a=',F10.2)
    6 FORMAT (1X,'b=',F10.2)
    3 FORMAT (1X,'na=',I5)
    4 FORMAT (1X,'nb=',I5)
      END
