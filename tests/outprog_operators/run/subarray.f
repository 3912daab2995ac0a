C Velix+ generated program
C Generated from subarray.hop
C Target type: FORTRAN
C $DIR CONFIG INFORMATION
C $DIR PART Scale
C $DIR OPTIONS: fseq nodebug 
C $DIR {"subarray.hop", 5, 1, R x(i=1:4), R y(i=1:4)}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
      SUBROUTINE Scale(x, y)

      INTEGER, PARAMETER :: N=4
      REAL x(N),y(N)
      INTEGER , SAVE :: i

C Operator file: subarray.hop line: 9 col: 16
      DO i = 1, N
      y(i) = x(i) * 2.0 + i
      ENDDO
      RETURN
      END
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART SubArray
C $DIR OPTIONS: fseq nodebug 
C $DIR {"subarray.hop", 12, 0}
C $DIR proc:
C $DIR Scale
C $DIR {"subarray.hop", 19, 1, R g(i=5:8), R h(i=5:8)}
C $DIR send:
C $DIR END OF CONFIG INFORMATION
      PROGRAM SubArray

      INTEGER, PARAMETER :: N=4
      REAL , SAVE :: g(2 * N),g1(N + 1:2 * N),h(2 * N),h2(N + 1:2 * N)
      INTEGER , SAVE :: i

C Operator file: subarray.hop line: 18 col: 16
      DO i = 1, 2 * N
      g(i) = i * 1.0
      ENDDO
C Operator file: subarray.hop line: 19 col: 3
      DO i = N + 1, 2 * N
      g1(i) = g(i)
      ENDDO
      CALL Scale(g1,h2)
      DO i = N + 1, 2 * N
      h(i) = h2(i)
      ENDDO
C Operator file: subarray.hop line: 20 col: 20
      DO i = 1, N
      h(i) = 0.0 - g(i)
      ENDDO
C Operator file: subarray.hop line: 21 col: 10
      WRITE(6,1)
      WRITE(6,2) (h(i), i=1,2 * N)
      WRITE(6,3)
    3 FORMAT ()
    2 FORMAT (1(1X,8F9.3/))
    1 FORMAT (1X,'h=')
      END
