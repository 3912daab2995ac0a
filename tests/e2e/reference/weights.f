C     Hand-written examples/weights.hop: reads velix.dat as the generated
C     Fortran reads it (one record per INPUT, 8 values of F10.3 a record).
      PROGRAM WEIGHTS
      REAL FACTOR, W(12), Y(12), YSUM, YMAX
      INTEGER I
      OPEN(UNIT=1, FILE='velix.dat', STATUS='OLD')
      READ(1, 100) FACTOR
      READ(1, 101) (W(I), I=1,12)
      CLOSE(1)
      YSUM = 0.0
      DO I = 1, 12
        Y(I) = W(I) * FACTOR + I
        YSUM = YSUM + Y(I)
      ENDDO
      YMAX = Y(1)
      DO I = 2, 12
        IF (Y(I) .GT. YMAX) YMAX = Y(I)
      ENDDO
      OPEN(UNIT=2, FILE='result.txt')
      WRITE(2, 102)
      WRITE(2, 103) (Y(I), I=1,12)
      WRITE(2, 104) YSUM
      CLOSE(2)
      WRITE(6, 105) YMAX
  100 FORMAT (F10.3)
  101 FORMAT (8F10.3)
  102 FORMAT (1X,'y=')
  103 FORMAT (1(1X,8F10.3/),1X,4F10.3)
  104 FORMAT (1X,'ysum=',F12.3)
  105 FORMAT (1X,'ymax=',F12.3)
      END
