C Velix+ generated program
C Generated from relax.hop
C Target type: FORTRAN
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART Relax
C $DIR OPTIONS: fseq nodebug 
C $DIR {"relax.hop", 6, 0}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
      PROGRAM Relax

      INTEGER, PARAMETER :: N=6
      DOUBLE PRECISION, PARAMETER :: Tol=0.01D0
      INTEGER, PARAMETER :: MaxSteps=500
      INTEGER , SAVE :: t,j,i,stepsOld,steps
      DOUBLE PRECISION , SAVE :: uOld(N, N),u(N, N),Total,Tmp,change
     >,Total1,Tmp2

      t = 0
C Boundary values of ITERATION t file: relax.hop line: 19 - 33 col: 3
C Operator file: relax.hop line: 21 col: 22
      DO j = 1, N
      u(1, j) = 100.0D0
      uOld(1, j) = u(1, j)
      ENDDO
C Operator file: relax.hop line: 22 col: 25
      DO j = 1, N
      u(N, j) = 0.0D0
      uOld(N, j) = u(N, j)
      ENDDO
C Operator file: relax.hop line: 23 col: 23
      DO i = 2, N - 1
      u(i, 1) = 50.0D0 - i
      uOld(i, 1) = u(i, 1)
      ENDDO
C Operator file: relax.hop line: 24 col: 23
      DO i = 2, N - 1
      u(i, N) = 20.0D0 + i * N
      uOld(i, N) = u(i, N)
      ENDDO
C Initial values of ITERATION t file: relax.hop line: 19 - 33 col: 3
C Operator file: relax.hop line: 26 col: 13
      stepsOld = 0
C Operator file: relax.hop line: 27 col: 24
      DO j = 2, N - 1
      DO i = 2, N - 1
      uOld(i, j) = 0.0D0
      ENDDO
      ENDDO
C ITERATION t file: relax.hop line: 19 - 33 col: 3
    1 CONTINUE
      t = t + 1
      Total = -HUGE(Total)
C Operator file: relax.hop line: 29 col: 22
      DO j = 2, N - 1
      DO i = 2, N - 1
      u(i, j) = (uOld(i - 1, j) + uOld(i + 1, j) + uOld(i,
     > j - 1) + uOld(i, j + 1)) * 0.25D0
      Tmp = ABS(u(i, j) - uOld(i, j))
      Total = MAX(Total, Tmp)
      ENDDO
      ENDDO
      Tmp = ABS(u(2, 2) - uOld(2, 2))
      IF (Tmp .NE. Tmp) THEN
      Total = Tmp
      END IF
C Operator file: relax.hop line: 30 col: 5
      steps = stepsOld + 1
C Operator file: relax.hop line: 31 col: 5
      change = Total
C Operator file: relax.hop line: 32 col: 15
      IF (steps .GE. MaxSteps .OR. change .LT. Tol) GOTO 2
      stepsOld = steps
      t = t + 1
      Total1 = -HUGE(Total1)
C Operator file: relax.hop line: 29 col: 22
      DO j = 2, N - 1
      DO i = 2, N - 1
      uOld(i, j) = (u(i - 1, j) + u(i + 1, j) + u(i, j - 1) + u(i,
     > j + 1)) * 0.25D0
      Tmp2 = ABS(uOld(i, j) - u(i, j))
      Total1 = MAX(Total1, Tmp2)
      ENDDO
      ENDDO
      Tmp2 = ABS(uOld(2, 2) - u(2, 2))
      IF (Tmp2 .NE. Tmp2) THEN
      Total1 = Tmp2
      END IF
C Operator file: relax.hop line: 30 col: 5
      steps = stepsOld + 1
C Operator file: relax.hop line: 31 col: 5
      change = Total1
C Operator file: relax.hop line: 32 col: 15
      IF (steps .GE. MaxSteps .OR. change .LT. Tol) GOTO 3
      stepsOld = steps
      GOTO 1
    3 CONTINUE
      DO j = 1, N
      DO i = 1, N
      u(i, j) = uOld(i, j)
      ENDDO
      ENDDO
C END ITERATION t file: relax.hop line: 19 - 33 col: 3
    2 CONTINUE
C Operator file: relax.hop line: 35 col: 10
      WRITE(6,4) steps
C Operator file: relax.hop line: 36 col: 10
      WRITE(6,5)
      WRITE(6,6) ((u(i, j), j=1,N), i=1,N)
      WRITE(6,7)
    7 FORMAT ()
    6 FORMAT ((6(1(1X,6F12.5/)/)))
    4 FORMAT (1X,'steps=',I6)
    5 FORMAT (1X,'u=')
      END
