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

      SUBROUTINE VXPEEK(U, C)
      INTEGER U, S
      CHARACTER C
      CHARACTER*1025 B(1:1)
      INTEGER P(1:1), L(1:1)
      COMMON /VXINBF/ P, L, B
   10 IF (P(U) .GT. L(U)) THEN
        READ(U,'(A)',ADVANCE='NO',SIZE=L(U),IOSTAT=S) B(U)(1:1024)
        P(U) = 1
        IF (IS_IOSTAT_EOR(S)) THEN
          L(U) = L(U) + 1
          B(U)(L(U):L(U)) = ' '
        ELSE IF (S .NE. 0) THEN
          L(U) = 0
          C = CHAR(0)
          RETURN
        END IF
        GOTO 10
      END IF
      C = B(U)(P(U):P(U))
      RETURN
      END

      SUBROUTINE VXTAKE(U, C, T, M)
      INTEGER U, M
      CHARACTER C
      CHARACTER*(*) T
      CHARACTER*1025 B(1:1)
      INTEGER P(1:1), L(1:1)
      COMMON /VXINBF/ P, L, B
      M = M + 1
      IF (M .LE. LEN(T)) T(M:M) = C
      P(U) = P(U) + 1
      CALL VXPEEK(U, C)
      RETURN
      END

      SUBROUTINE VXSCAN(U, K, T, N)
      INTEGER U, K, N, M, I, J
      CHARACTER*(*) T
      CHARACTER C
      CHARACTER*8 W
      CHARACTER*1025 B(1:1)
      INTEGER P(1:1), L(1:1)
      COMMON /VXINBF/ P, L, B
      T = ' '
      N = 0
      M = 0
   10 CALL VXPEEK(U, C)
      I = ICHAR(C)
      IF (C .EQ. ' ' .OR. (I .GE. 9 .AND. I .LE. 13)) THEN
        P(U) = P(U) + 1
        GOTO 10
      END IF
      IF (C .EQ. '+' .OR. C .EQ. '-') CALL VXTAKE(U, C, T, M)
      W = ' '
      IF (K .EQ. 2 .AND. (C .EQ. 'I' .OR. C .EQ. 'i')) W = 'INFINITY'
      IF (K .EQ. 2 .AND. (C .EQ. 'N' .OR. C .EQ. 'n')) W = 'NAN'
      IF (W .NE. ' ') GOTO 50
   20 IF (C .GE. '0' .AND. C .LE. '9') THEN
        CALL VXTAKE(U, C, T, M)
        N = M
        GOTO 20
      END IF
      IF (K .EQ. 1) GOTO 90
      IF (C .EQ. '.') THEN
        CALL VXTAKE(U, C, T, M)
   30   IF (C .GE. '0' .AND. C .LE. '9') THEN
          CALL VXTAKE(U, C, T, M)
          N = M
          GOTO 30
        END IF
      END IF
      IF (N .EQ. 0) GOTO 90
      IF (INDEX('EeDd', C) .GT. 0) THEN
        CALL VXTAKE(U, C, T, M)
        IF (C .EQ. '+' .OR. C .EQ. '-') CALL VXTAKE(U, C, T, M)
   40   IF (C .GE. '0' .AND. C .LE. '9') THEN
          CALL VXTAKE(U, C, T, M)
          N = M
          GOTO 40
        END IF
      END IF
      GOTO 90
C     INF, INFINITY and NAN in either case; a part of INFINITY
C     longer than INF is no number.
   50 J = 0
   60 IF (J .LT. LEN_TRIM(W)) THEN
        I = ICHAR(C)
        IF (C .GE. 'a' .AND. C .LE. 'z') I = I - 32
        IF (I .EQ. ICHAR(W(J+1:J+1))) THEN
          CALL VXTAKE(U, C, T, M)
          J = J + 1
          IF (J .EQ. 3 .OR. J .EQ. 8) N = M
          IF (J .EQ. 4) N = 0
          GOTO 60
        END IF
      END IF
   90 N = MIN(N, LEN(T))
      RETURN
      END

      SUBROUTINE VXRDR(U, X)
      INTEGER U, N
      REAL X
      CHARACTER*1024 T
      CALL VXSCAN(U, 2, T, N)
      IF (N .GT. 0) READ(T(1:N),*) X
      RETURN
      END

      SUBROUTINE VXRDD(U, X)
      INTEGER U, N
      DOUBLE PRECISION X
      CHARACTER*1024 T
      CALL VXSCAN(U, 2, T, N)
      IF (N .GT. 0) READ(T(1:N),*) X
      RETURN
      END

      SUBROUTINE VXRDN(U, X, N)
      INTEGER U, X, N, S
      INTEGER*8 K
      CHARACTER*1024 T
      CALL VXSCAN(U, 1, T, N)
      IF (N .EQ. 0) RETURN
      READ(T(1:N),*,IOSTAT=S) K
      IF (S .NE. 0) THEN
        K = HUGE(K)
        IF (T(1:1) .EQ. '-') K = -K - 1
      END IF
      K = MODULO(K, 4294967296_8)
      IF (K .GE. 2147483648_8) K = K - 4294967296_8
      X = INT(K)
      RETURN
      END

      SUBROUTINE VXRDI(U, X)
      INTEGER U, X, N
      CALL VXRDN(U, X, N)
      RETURN
      END

      SUBROUTINE VXRDL(U, X)
      INTEGER U, I, N
      LOGICAL X
      CALL VXRDN(U, I, N)
      IF (N .GT. 0) X = I .NE. 0
      RETURN
      END
