C Velix+ generated program
C Generated from units.hop
C $DIR CONFIG INFORMATION: a directive comment long enough to need a sec
C ond comment line
      PROGRAM MAINP

      INTEGER, PARAMETER :: N=20
      REAL, PARAMETER :: EPS=0.5
      DOUBLE PRECISION, PARAMETER :: BIG=1.0D+20
      LOGICAL, PARAMETER :: ON=.TRUE.
      INTEGER , SAVE :: I,J
      REAL , SAVE :: A(10, 20),B(0:N)
      DOUBLE PRECISION , SAVE :: S
      REAL , ALLOCATABLE :: W(:, :)
      DOUBLE PRECISION FNORM
      EXTERNAL FNORM

      ALLOCATE (W(10, 0:N))
      S = 0.0D0
      DO I = 1, 10
      DO J = 1, 20, 2
      IF (A(I, J) .GT. EPS) THEN
      S = S+FNORM(A(I, J))
      ELSE
      A(I, J) = MOD(I, J)
      END IF
      ENDDO
      ENDDO
      IF (S .LT. 0.0D0) GOTO 1
      IF (.NOT.(ON)) THEN
      CALL SUB1(A,S)
      END IF
      IF (ON) CALL SUB2
      IF (I .EQ. 0)       DEALLOCATE (W)
      IF (ON .AND. I .GT. 0) B(0) = 1.0
    1 CONTINUE
      DO I = 0, N
      B(I) = A(1, 1)*A(2, 2)+A(3, 3)*A(4, 4)+A(5, 5)*A(6, 6)+A(7,
     > 7)*A(8, 8)+A(9, 9)*A(10, 10)
      ENDDO
      END
      SUBROUTINE SUB1(X, T)

      REAL X(10, 20)
      DOUBLE PRECISION T
      REAL , SAVE :: T1(10, 20),T2(5),T5(3)
      INTEGER , SAVE :: T3(10)
      DOUBLE PRECISION , SAVE :: T4(30)
      EQUIVALENCE (T1, T2), (T3, T4)

      T1(1, 1) = X(1, 1)
      T3(1) = 2
      T2(1) = T4(1)
      T = T+T5(1)
      RETURN
      END
      DOUBLE PRECISION FUNCTION FNORM(V)

      REAL V

      FNORM = DBLE(V)*DBLE(V)
      RETURN
      END
      SUBROUTINE SUB2


C a part without parameters
      RETURN
      END
