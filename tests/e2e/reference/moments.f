C     Hand-written examples/moments.hop.
      PROGRAM SAMPLE
      INTEGER LEN
      PARAMETER (LEN = 10)
      REAL S(LEN), AVG, VAR
      INTEGER K
      AVG = 0.0
      DO K = 1, LEN
        S(K) = K * 0.5 + 1.0
        AVG = AVG + S(K)
      ENDDO
      AVG = AVG / LEN
      VAR = 0.0
      DO K = 1, LEN
        VAR = VAR + (S(K) - AVG) ** 2
      ENDDO
      VAR = VAR / LEN
      WRITE(6, 100)
      WRITE(6, 101) (S(K), K=1,LEN)
      WRITE(6, 102) AVG, VAR
  100 FORMAT (1X,'values=')
  101 FORMAT (1X,10F8.2)
  102 FORMAT (1X,'avg=',F10.4/1X,'var=',F10.4)
      END
