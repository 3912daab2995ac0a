C Velix+ generated program
C Generated from argparts.hop
C Target type: FORTRAN
C $DIR CONFIG INFORMATION
C $DIR PART Grid
C $DIR OPTIONS: fseq nodebug 
C $DIR {"argparts.hop", 6, 2, I n, D a(i=1:n, j=1:3), D b(i=1:n, j=1:3),
C  D c(i=1:n, j=1:3)}
C $DIR proc:
C $DIR Rows
C $DIR {"argparts.hop", 13, 3, I , I , D a(i=1:2, j=1:3), D b(i=1:2, j=1
C :3)}
C $DIR Whole
C $DIR {"argparts.hop", 14, 3, I n, I , D a(i=1:100000, j=1:3), D c(i=1:
C 100000, j=1:3)}
C $DIR send:
C $DIR END OF CONFIG INFORMATION
      SUBROUTINE Grid(n, a, b, c)

      INTEGER n
      DOUBLE PRECISION a(n, 3),b(n, 3),c(n, 3)
      DOUBLE PRECISION , ALLOCATABLE :: a1(:, :),b2(:, :)
      INTEGER , SAVE :: j,i
      EXTERNAL Rows,Whole

C Operator file: argparts.hop line: 13 col: 3
      ALLOCATE (a1(2, 3))
      DO j = 1, 3
      DO i = 1, 2
      a1(i, j) = a(i, j)
      ENDDO
      ENDDO
      ALLOCATE (b2(2, 3))
      CALL Rows(2,3,a1,b2)
      DO j = 1, 3
      DO i = 1, 2
      b(i, j) = b2(i, j)
      ENDDO
      ENDDO
      DEALLOCATE (b2)
      DEALLOCATE (a1)
C Operator file: argparts.hop line: 14 col: 3
      CALL Whole(n,3,a,c)
      RETURN
      END
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART Caller
C $DIR OPTIONS: fseq nodebug 
C $DIR {"argparts.hop", 16, 0}
C $DIR proc:
C $DIR Slice
C $DIR {"argparts.hop", 27, 3, I , I , D g(i=3:5, j=1:3), D w1;"argparts
C .hop", 28, 3, I , I , D g(i=3:5, j=1:3), D w2}
C $DIR Point
C $DIR {"argparts.hop", 29, 1, D g(i=4:4, j=2:2), D w3}
C $DIR Grid
C $DIR {"argparts.hop", 30, 2, I , D a(i=1:4, j=1:3), D b(i=1:4, j=1:3),
C  D c(i=1:4, j=1:3)}
C $DIR send:
C $DIR END OF CONFIG INFORMATION
      PROGRAM Caller

      DOUBLE PRECISION , SAVE :: g(2, 5, 3),a(4, 3),w1,g1(3:5, 3),w2
     >,g2(3:5, 3),w3,b(4, 3),c(4, 3)
      INTEGER , SAVE :: j,i,k
      EXTERNAL Slice,Point
      EQUIVALENCE (g1, g2)

C Operator file: argparts.hop line: 25 col: 16
      DO j = 1, 3
      DO i = 1, 5
      DO k = 1, 2
      g(k, i, j) = k * 100.0D0 + i * 10 + j
      ENDDO
      ENDDO
      ENDDO
C Operator file: argparts.hop line: 26 col: 17
      DO j = 1, 3
      DO i = 1, 4
      a(i, j) = i * 1.5D0 + j
      ENDDO
      ENDDO
C Operator file: argparts.hop line: 27 col: 3
      DO j = 1, 3
      DO i = 3, 5
      g1(i, j) = g(1, i, j)
      ENDDO
      ENDDO
      CALL Slice(3,3,g1,w1)
C Operator file: argparts.hop line: 28 col: 3
      DO j = 1, 3
      DO i = 3, 5
      g2(i, j) = g(2, i - 1, j)
      ENDDO
      ENDDO
      CALL Slice(3,3,g2,w2)
C Operator file: argparts.hop line: 29 col: 3
      CALL Point(g(1, 4, 2),w3)
C Operator file: argparts.hop line: 30 col: 3
      CALL Grid(4,a,b,c)
C Operator file: argparts.hop line: 31 col: 10
      WRITE(6,1) w1
C Operator file: argparts.hop line: 31 col: 14
      WRITE(6,2) w2
C Operator file: argparts.hop line: 31 col: 18
      WRITE(6,3) w3
    1 FORMAT (1X,'w1=',D15.8)
    2 FORMAT (1X,'w2=',D15.8)
    3 FORMAT (1X,'w3=',F12.3)
      END
