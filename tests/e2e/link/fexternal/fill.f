C     The externals of main.hop, as a user writes them in Fortran. Every
C     argument comes by reference; an array comes with the extents the
C     source gives it, point (i, j) as x(i, j), the first index running
C     fastest. An EXTERNAL FUNCTION is a FUNCTION of the type its callers
C     declare.

C     b(i, j) = 2 a(i, j) + j
      SUBROUTINE Fill(n, m, a, b)
      INTEGER n, m, i, j
      DOUBLE PRECISION a(n, m), b(n, m)
      DO j = 1, m
        DO i = 1, n
          b(i, j) = 2.0D0 * a(i, j) + j
        ENDDO
      ENDDO
      END

C     d(i, j) = c(i, j) + 100 i, three columns
      SUBROUTINE Rows(n, c, d)
      INTEGER n, i, j
      DOUBLE PRECISION c(n, 3), d(n, 3)
      DO j = 1, 3
        DO i = 1, n
          d(i, j) = c(i, j) + 100.0D0 * i
        ENDDO
      ENDDO
      END

C     f(i, j) = e(i, j) * (i + 1), two rows
      SUBROUTINE Cols(m, e, f)
      INTEGER m, i, j
      DOUBLE PRECISION e(2, m), f(2, m)
      DO j = 1, m
        DO i = 1, 2
          f(i, j) = e(i, j) * (i + 1)
        ENDDO
      ENDDO
      END

C     x(n, 2): the second point of the last row
      DOUBLE PRECISION FUNCTION Peek(n, m, x)
      INTEGER n, m
      DOUBLE PRECISION x(n, m)
      Peek = x(n, 2)
      END
