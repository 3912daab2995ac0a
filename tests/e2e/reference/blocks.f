C     Hand-written examples/blocks.hop in single precision.
      PROGRAM SAVING
      INTEGER YEARS
      PARAMETER (YEARS = 5)
      REAL DEPOS, RATE, FEE, INTRST, BALNCE, GROWTH(YEARS)
      INTEGER Y
      DEPOS = 1000.0
      RATE = 0.04
      FEE = 2.5
      BALNCE = DEPOS
      INTRST = BALNCE * RATE
      BALNCE = BALNCE + INTRST - FEE
      INTRST = BALNCE * RATE
      BALNCE = BALNCE + INTRST - FEE
      DO Y = 1, YEARS
        GROWTH(Y) = BALNCE * (1.0 + RATE) ** Y
      ENDDO
      WRITE(6, 100) INTRST, BALNCE
      WRITE(6, 101) (GROWTH(Y), Y=1,YEARS)
  100 FORMAT (1X,'interest=',F12.4/1X,'balance=',F12.4)
  101 FORMAT (1X,'growth='/1X,5F12.4)
      END
