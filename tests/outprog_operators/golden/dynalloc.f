C Velix+ generated program
C Generated from dynalloc.hop
C Target type: FORTRAN
C $DIR CONFIG INFORMATION
C $DIR MAIN PART
C $DIR PART DynAlloc
C $DIR OPTIONS: fseq nodebug 
C $DIR {"dynalloc.hop", 7, 0}
C $DIR proc:
C $DIR send:
C $DIR END OF CONFIG INFORMATION
      PROGRAM DynAlloc

      INTEGER, PARAMETER :: N=16
      REAL , ALLOCATABLE :: v(:),sOld(:),s(:),w(:)
      INTEGER , SAVE :: i,t,kOld,k
      REAL , SAVE :: total,Total1

C Operator file: dynalloc.hop line: 13 col: 16
      ALLOCATE (v(N))
      DO i = 1, N
      v(i) = i
      ENDDO
      ALLOCATE (sOld(N))
      ALLOCATE (s(N))
      t = 0
C Initial values of ITERATION t file: dynalloc.hop line: 14 - 22 col: 3
C Operator file: dynalloc.hop line: 15 col: 13
      kOld = 0
C Operator file: dynalloc.hop line: 16 col: 20
      DO i = 1, N
      sOld(i) = v(i)
      ENDDO
C ITERATION t file: dynalloc.hop line: 14 - 22 col: 3
    1 CONTINUE
      t = t + 1
C Operator file: dynalloc.hop line: 18 col: 5
      k = kOld + 1
C Operator file: dynalloc.hop line: 19 col: 18
      ALLOCATE (w(N))
      DO i = 1, N
      w(i) = sOld(i) + v(i)
      ENDDO
C Operator file: dynalloc.hop line: 20 col: 18
      DO i = 1, N
      s(i) = w(i) * 0.5
      ENDDO
      DEALLOCATE (w)
C Operator file: dynalloc.hop line: 21 col: 15
      IF (t .GE. 3) GOTO 2
      DO i = 1, N
      sOld(i) = s(i)
      ENDDO
      kOld = k
      GOTO 1
C END ITERATION t file: dynalloc.hop line: 14 - 22 col: 3
    2 CONTINUE
      DEALLOCATE (v)
C Operator file: dynalloc.hop line: 23 col: 3
      Total1 = 0.0
      DO i = 1, N
      Total1 = Total1 + s(i)
      ENDDO
      total = Total1
      DEALLOCATE (s)
      DEALLOCATE (sOld)
C Operator file: dynalloc.hop line: 24 col: 10
      WRITE(6,3) total
    3 FORMAT (1X,'total=',E15.8)
      END
