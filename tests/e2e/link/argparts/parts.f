C The externals of main.hop, as a user writes them in Fortran: a copy of
C part of an array comes with the copy's extents, counted from 1; an
C array passed whole comes with its own.
C w = sum of x(i, j) (7 i + 3 j)
      SUBROUTINE Slice(k, m, x, w)
      INTEGER k, m, i, j
      DOUBLE PRECISION x(k, m), w
      w = 0.0D0
      DO j = 1, m
        DO i = 1, k
          w = w + x(i, j) * (7.0D0 * i + 3.0D0 * j)
        ENDDO
      ENDDO
      END

C y = 2 x + 1
      SUBROUTINE Point(x, y)
      DOUBLE PRECISION x, y
      y = 2.0D0 * x + 1.0D0
      END

C y(i, j) = x(i, j) + 10 i + j
      SUBROUTINE Rows(k, m, x, y)
      INTEGER k, m, i, j
      DOUBLE PRECISION x(k, m), y(k, m)
      DO j = 1, m
        DO i = 1, k
          y(i, j) = x(i, j) + 10.0D0 * i + j
        ENDDO
      ENDDO
      END

C t = sum of x(i, j) (5 i + j)
      SUBROUTINE Span(k, m, x, t)
      INTEGER k, m, i, j
      DOUBLE PRECISION x(k, m), t
      t = 0.0D0
      DO j = 1, m
        DO i = 1, k
          t = t + x(i, j) * (5.0D0 * i + j)
        ENDDO
      ENDDO
      END
