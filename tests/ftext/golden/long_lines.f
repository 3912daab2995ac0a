C Velix+ generated program
      SUBROUTINE LONGLN(ALPHA, BETA, GAMMA, DELTA, EPSILON, ZETA, ETA, 
     >THETA, IOTA, KAPPA, LAMBDA, MU, NU, XI, OMICRON, PI, RHO, SIGMA)

      REAL ALPHA,BETA,GAMMA,DELTA,EPSILON,ZETA,ETA,THETA,IOTA,KAPPA
     >,LAMBDA,MU,NU,XI,OMICRON,PI,RHO,SIGMA
      REAL , SAVE :: LOCAL1(100, 0:50),LOCAL2(100, 0:50),LOCAL3(100,
     > 0:50),LOCAL4(100, 0:50),LOCAL5(100, 0:50),LOCAL6(100, 0:50)
     >,LOCAL7(100, 0:50),LOCAL8(100, 0:50),LOCAL9(100, 0:50),
     >LOCAL10(100, 0:50),LOCAL11(100, 0:50),LOCAL12(100, 0:50)
     >,LOCAL13(100, 0:50),LOCAL14(100, 0:50),LOCAL15(100, 0:50)
     >,LOCAL16(100, 0:50),LOCAL17(100, 0:50),LOCAL18(100, 0:50)
     >,LOCAL19(100, 0:50),LOCAL20(100, 0:50),LOCAL21(100, 0:50)
     >,LOCAL22(100, 0:50),LOCAL23(100, 0:50),LOCAL24(100, 0:50)
     >,LOCAL25(100, 0:50),LOCAL26(100, 0:50),LOCAL27(100, 0:50)
     >,LOCAL28(100, 0:50),LOCAL29(100, 0:50),LOCAL30(100, 0:50)
      INTEGER , SAVE :: file3 = 0

      CALL OTHER(ALPHA,BETA,GAMMA,DELTA,EPSILON,ZETA,ETA,THETA,IOTA
     >,KAPPA,LAMBDA,MU,NU,XI,OMICRON,PI,RHO,SIGMA)
      ALPHA = BETA+GAMMA+DELTA+EPSILON+ZETA+ETA+THETA+IOTA+KAPPA+MU+NU+X
      ALPHA = BETA+GAMMA+DELTA+EPSILON+ZETA+ETA+THETA+IOTA+KAPPA+MU+NU+
     >X1
      ALPHA = BETA*GAMMA*DELTA*EPSILON*ZETA*ETA*THETA*IOTA*KAPPA*LAMBDA*
     >MU*NU*XI*OMICRON*PI*RHO*SIGMA*BETA*GAMMA*DELTA*EPSILON*ZETA*ETA*
     >THETA*IOTA*KAPPA*LAMBDA
      IF (MAX(ALPHA, BETA, GAMMA, DELTA, EPSILON, ZETA, ETA, THETA,
     > IOTA, KAPPA) .GE. MIN(LAMBDA, MU, NU, XI, OMICRON, PI, RHO,
     > SIGMA)) THEN
      ALPHA = 0.0
      END IF
      WRITE(6,1) ALPHA
      WRITE(6,2) BETA
      IF (file3 .EQ. 0) THEN
      OPEN(UNIT=3,
     >FILE='/a/rather/long/folder/name/for/the/results/of/this/calculati
     >on/values.txt',STATUS='REPLACE')
      ELSE
      OPEN(UNIT=3,
     >FILE='/a/rather/long/folder/name/for/the/results/of/this/calculati
     >on/values.txt',POSITION='APPEND')
      END IF
      file3 = 1
      CLOSE(3)
    1 FORMAT (1X,
     >'Values, as computed, of the first coefficient, in units of one, a
     >re:',E15.8)
    2 FORMAT (1X,
     >'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
     >xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
     >xxxxxxxxxxxxxxxxxxx',E15.8)
      RETURN
      END
