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
      CALL VXOPEN(8)
      CALL VXRDR(8,factor)
C Operator file: inout.hop line: 13 col: 9
      DO i = N + 1, 2 * N
      CALL VXRDR(8,w(i))
      ENDDO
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

      SUBROUTINE VXOPEN(U)
      INTEGER U
      CHARACTER*1025 B(8:8)
      INTEGER P(8:8), L(8:8)
      COMMON /VXINBF/ P, L, B
      P(U) = 1
      L(U) = 0
      RETURN
      END

      SUBROUTINE VXPEEK(U, C)
      INTEGER U, S
      CHARACTER C
      CHARACTER*1025 B(8:8)
      INTEGER P(8:8), L(8:8)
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
      CHARACTER*1025 B(8:8)
      INTEGER P(8:8), L(8:8)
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
      CHARACTER*1025 B(8:8)
      INTEGER P(8:8), L(8:8)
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
