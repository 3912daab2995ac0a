C The externals of main.hop, as a user writes them in Fortran: a copy of
C part of an array comes with the copy's extents, counted from 1.
C b(i, j) = 2 a(i, j) + 10 i + j
      SUBROUTINE Twice(k, m, a, b)
      INTEGER k, m, i, j
      DOUBLE PRECISION a(k, m), b(k, m)
      DO j = 1, m
        DO i = 1, k
          b(i, j) = 2.0D0 * a(i, j) + 10.0D0 * i + j
        ENDDO
      ENDDO
      END

C h(q, i, j) = g(q, i, j) + 1000 q - 7 i + j
      SUBROUTINE Shift(p, n, m, g, h)
      INTEGER p, n, m, q, i, j
      DOUBLE PRECISION g(p, n, m), h(p, n, m)
      DO j = 1, m
        DO i = 1, n
          DO q = 1, p
            h(q, i, j) = g(q, i, j) + 1000.0D0 * q - 7.0D0 * i + j
          ENDDO
        ENDDO
      ENDDO
      END
