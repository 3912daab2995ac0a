C Velix+ generated program
C Generated from couple.hop
C Target type: FORTRAN
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART Couple
C $DIR OPTIONS: fseq nodebug 
C $DIR {"couple.hop", 3, 0}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
      PROGRAM Couple

      INTEGER , SAVE :: m(4, 4),j,i,top,Total,Tmp,First
      REAL , SAVE :: total1,Total2

C Operator file: couple.hop line: 10 col: 20
      DO j = 1, 4
      DO i = 1, 4
      IF (j .GT. i) THEN
      m(i, j) = i + j
      END IF
      ENDDO
      ENDDO
C Operator file: couple.hop line: 11 col: 20
      DO j = 1, 4
      DO i = 1, 4
      IF (.NOT.(j .GT. i)) THEN
      m(i, j) = i - j
      END IF
      ENDDO
      ENDDO
C Operator file: couple.hop line: 12 col: 3
      First = 1
      DO j = 1, 4
      DO i = 1, 4
      IF (j .GT. i) THEN
      Tmp = m(i, j)
      IF (First .EQ. 1 .OR. Total .LT. Tmp) THEN
      Total = Tmp
      First = 0
      END IF
      END IF
      ENDDO
      ENDDO
      top = Total
C Operator file: couple.hop line: 13 col: 3
      Total2 = 0.0
      DO i = 1, 4
      DO j = 1, 4
      Total2 = Total2 + m(i, j) * 0.5
      ENDDO
      ENDDO
      total1 = Total2
C Operator file: couple.hop line: 14 col: 10
      WRITE(6,1) top
C Operator file: couple.hop line: 15 col: 10
      WRITE(6,2) total1
    1 FORMAT (1X,'top=',I5)
    2 FORMAT (1X,'total=',E15.8)
      END
