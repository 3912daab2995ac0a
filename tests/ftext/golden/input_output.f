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
      CALL VXOPEN(1)
      CALL VXRDI(1,N)
      CALL VXRDR(1,X)
      DO I = 1, 4
      DO J = 1, 12
      CALL VXRDR(1,Z(I, J))
      ENDDO
      ENDDO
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

      SUBROUTINE VXOPEN(U)
      INTEGER U
      CHARACTER*1025 B(1:1)
      INTEGER P(1:1), L(1:1)
      COMMON /VXINBF/ P, L, B
      P(U) = 1
      L(U) = 0
      RETURN
      END

      SUBROUTINE VXTOKN(U, T)
      INTEGER U, N, S
      CHARACTER*(*) T
      CHARACTER C
      CHARACTER*1025 B(1:1)
      INTEGER P(1:1), L(1:1)
      COMMON /VXINBF/ P, L, B
      T = ' '
      N = 0
   10 IF (P(U) .GT. L(U)) THEN
        READ(U,'(A)',ADVANCE='NO',SIZE=L(U),IOSTAT=S) B(U)(1:1024)
        P(U) = 1
        IF (IS_IOSTAT_EOR(S)) THEN
          L(U) = L(U) + 1
          B(U)(L(U):L(U)) = ' '
        ELSE IF (S .NE. 0) THEN
          L(U) = 0
          RETURN
        END IF
        GOTO 10
      END IF
      C = B(U)(P(U):P(U))
      P(U) = P(U) + 1
      IF (C .EQ. ' ' .OR. C .EQ. CHAR(9) .OR. C .EQ. CHAR(13)) THEN
        IF (N .GT. 0) RETURN
      ELSE
        N = N + 1
        IF (N .LE. LEN(T)) T(N:N) = C
      END IF
      GOTO 10
      END

      SUBROUTINE VXRDR(U, X)
      INTEGER U
      REAL X
      CHARACTER*64 T
      CALL VXTOKN(U, T)
      IF (T .NE. ' ') READ(T,*) X
      RETURN
      END

      SUBROUTINE VXRDI(U, X)
      INTEGER U
      INTEGER X
      CHARACTER*64 T
      CALL VXTOKN(U, T)
      IF (T .NE. ' ') READ(T,*) X
      RETURN
      END

      SUBROUTINE VXRDD(U, X)
      INTEGER U
      DOUBLE PRECISION X
      CHARACTER*64 T
      CALL VXTOKN(U, T)
      IF (T .NE. ' ') READ(T,*) X
      RETURN
      END

      SUBROUTINE VXRDL(U, X)
      INTEGER U, I
      LOGICAL X
      CHARACTER*64 T
      CALL VXTOKN(U, T)
      IF (T .EQ. ' ') RETURN
      READ(T,*) I
      X = I .NE. 0
      RETURN
      END
