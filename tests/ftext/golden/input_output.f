C Velix+ generated program
      PROGRAM IOP

      INTEGER , SAVE :: N,I,J,K,file2 = 0
      REAL , SAVE :: X,Y(12),Z(4, 12)
      LOGICAL , SAVE :: L
      DOUBLE PRECISION , SAVE :: W(4, 10, 20)

      OPEN(UNIT=1,FILE='velix.dat',STATUS='OLD',ERR=1)
      GOTO 2
    1 WRITE(6,3)
      STOP 1
    2 CONTINUE
      READ(1,*) N
      READ(1,*) X
      READ(1,*) ((Z(I, J), J=1,12), I=1,4)
      CLOSE(1)
      IF (file2 .EQ. 0) THEN
      OPEN(UNIT=2,FILE='result''s.txt',STATUS='REPLACE')
      ELSE
      OPEN(UNIT=2,FILE='result''s.txt',POSITION='APPEND')
      END IF
      file2 = 1
      WRITE(6,4) X
      WRITE(2,4) X
      WRITE(6,5) N
      WRITE(6,6) L
      WRITE(6,7)
      WRITE(6,8) (Y(I), I=1,12)
      WRITE(2,9) ((Z(I, J), J=1,12), I=1,4)
      WRITE(6,10) (I,((W(I, J, K), K=1,20), J=1,10), I=1,4)
      WRITE(6,11) (((W(I, J, K), I=1,4), J=1,10), K=1,20)
      DO I = 1, 4
      DO J = 1, 12
      IF (Z(I, J) .GT. 0.0)       WRITE(6,12) Z(I, J)
      ENDDO
      ENDDO
      CLOSE(2)
      CALL REPORT(X)
    3 FORMAT ('Error while open file ''velix.dat''')
   11 FORMAT ((10(1X,4E12.4/)))
   10 FORMAT ((1X,'W(I=',I1,',J=1..10,K=1..20)='/10(3(1X,6E12.4/),1X,
     >2E12.4/)))
    9 FORMAT ((1X,'Z(I=1..4,J=1..12)='/4(1(1X,8F10.3/),1X,4F10.3/)))
   12 FORMAT ((4(1(1X,8F10.3/),1X,4F10.3/)))
    8 FORMAT (1(1X,8F10.3/),1X,4F10.3)
    7 FORMAT (1X,'Arrays')
    6 FORMAT (1X,'L=',L15)
    4 FORMAT (1X,'X=',F10.3)
    5 FORMAT (1X/1X,'It''s N, the count',T30,I5)
      END
      SUBROUTINE REPORT(X)

      REAL X

      WRITE(6,13) X
   13 FORMAT (1X,'X=',F10.3)
      RETURN
      END
