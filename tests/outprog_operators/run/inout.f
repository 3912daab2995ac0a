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

      SUBROUTINE VXTOKN(U, T)
      INTEGER U, N, S
      CHARACTER*(*) T
      CHARACTER C
      CHARACTER*1025 B(8:8)
      INTEGER P(8:8), L(8:8)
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
