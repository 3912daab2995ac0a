#!/bin/sh
# Power iteration on the 3000 x 3000 Hilbert matrix (bench/power_seq.hop)
# translated with velixplus -t FSEQ and -t CSEQ, against the same iteration
# written by hand in Fortran (bench/power_seq_ref.f, the product running down
# the matrix's columns); gfortran and gcc -O2, CPU time of alternating rounds.
set -e
BUILD=${1:-build-release}
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
for target in FSEQ CSEQ; do
    "$BUILD/velixplus" -t $target -o "$DIR" bench/power_seq.hop >"$DIR/log" 2>&1 || { cat "$DIR/log"; exit 1; }
done
gfortran -x f77 -O2 -o "$DIR/fseq" "$DIR/power_seq.for"
gcc -x c -O2 -o "$DIR/cseq" "$DIR/power_seq.cc" -lm
gfortran -O2 -o "$DIR/fref" bench/power_seq_ref.f
PYTHONPATH=bench python3 - "$DIR" <<'PY'
import os
import sys

import rounds

folder = sys.argv[1]
programs = [("FSEQ", os.path.join(folder, "fseq"), None), ("CSEQ", os.path.join(folder, "cseq"), None),
            ("hand-written Fortran", os.path.join(folder, "fref"), None)]
rounds.check_agree(programs, os.path.join(folder, "fref"))
times, load = rounds.alternate(programs)
rounds.report("Power iteration, 3000 x 3000 DOUBLE, 60 steps, -O2:", programs,
              (("FSEQ", "hand-written Fortran"), ("CSEQ", "hand-written Fortran")), times, load)
PY
