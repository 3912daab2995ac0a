"""A generated OpenMP program against a second program at 1, 2, 4 and 8
threads, in alternating rounds (bench/rounds.py): the second is the
hand-written OpenMP program, or the sequential one, which ignores the thread
count. Arguments: title, generated, second, its name."""
import sys

import rounds

title, generated, second, name = sys.argv[1:5]
THREADS = (1, 2, 4, 8)
programs = []
for threads in THREADS:
    programs += [("COPENMP %d" % threads, generated, threads), ("%s %d" % (name, threads), second, threads)]
rounds.check_agree([programs[0], programs[-2]], second)
times, load = rounds.alternate(programs)
rounds.report(title + " (OMP_PROC_BIND=true; threads above the free cores are noisy)", programs,
              [("COPENMP %d" % t, "%s %d" % (name, t)) for t in THREADS], times, load)
