C     Hand-written examples/reduction.hop.
      PROGRAM REDUCE
      INTEGER N
      PARAMETER (N = 16)
      REAL X(N), TOTAL, SUMPOS, LOWT, LOWP, HIGHD
      INTEGER I, NPOS
      DO I = 1, N
        X(I) = 6.0 - MOD(I * 7, 11) * 1.5
      ENDDO
      TOTAL = 0.0
      SUMPOS = 0.0
      NPOS = 0
      LOWT = 1.0E30
      LOWP = 1.0E30
      HIGHD = -1.0E30
      DO I = 1, N
        TOTAL = TOTAL + X(I)
        IF (X(I) .GT. 0.0) THEN
          SUMPOS = SUMPOS + X(I)
          NPOS = NPOS + 1
          LOWP = MIN(LOWP, X(I))
        END IF
        IF (I .GT. 5) LOWT = MIN(LOWT, X(I))
        IF (X(I) .LT. -5.0) HIGHD = MAX(HIGHD, X(I))
      ENDDO
      WRITE(6, 100)
      WRITE(6, 101) (X(I), I=1,N)
      WRITE(6, 102) TOTAL, SUMPOS, NPOS, LOWT, LOWP, HIGHD
  100 FORMAT (1X,'x=')
  101 FORMAT (1X,10F8.2/1X,6F8.2)
  102 FORMAT (1X,'total=',F10.3/1X,'sumPos=',F10.3/1X,'countPos=',I5/
     >  1X,'lowTail=',F10.3/1X,'lowPos=',F10.3/1X,'highDeep=',F10.3)
      END
