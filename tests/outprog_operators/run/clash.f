C Velix+ generated program
C Generated from clash.hop
C Target type: FORTRAN
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART Clash
C $DIR OPTIONS: fseq nodebug 
C $DIR {"clash.hop", 6, 0}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
      PROGRAM Clash

      INTEGER, PARAMETER :: K=3
      REAL , SAVE :: x(K)
      INTEGER , SAVE :: k1

C Operator file: clash.hop line: 10 col: 16
      DO k1 = 1, K
      x(k1) = k1 * 2
      ENDDO
C Operator file: clash.hop line: 11 col: 10
      WRITE(6,1)
      WRITE(6,2) (x(k1), k1=1,K)
      WRITE(6,3)
    3 FORMAT ()
    1 FORMAT (1X,'x=')
    2 FORMAT (1X,3F6.1)
      END
