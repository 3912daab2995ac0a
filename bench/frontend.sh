#!/bin/sh
# The front end: velixplus -check-syntax on generated sources of 1,000, 10,000
# and 100,000 operators, with the time per size and how it grows; then the
# acceptance figures on the largest source: source lines per second of
# -check-syntax, the time of -t CSEQ, and the peak memory of both against the
# size of the source. With VELIX_REFERENCE naming another velixplus (an older
# build, see scripts/bench), every acceptance figure is measured for it too in
# the same run, with the ratio.
set -e
BUILD=${1:-build-release}
VELIXPLUS="$BUILD/velixplus"
REFERENCE=${VELIX_REFERENCE:-}
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT

# The generated source of about $1 operators (bench/generate_source).
generate() {
    sh "$(dirname "$0")/generate_source" "$1" "$2"
}

# Wall-clock seconds of one check of the source, the best of three.
check_time() {
    best=""
    for run in 1 2 3; do
        start=$(date +%s.%N)
        "$VELIXPLUS" -check-syntax "$1" > "$DIR/out.txt" 2>&1
        end=$(date +%s.%N)
        if ! grep -qx OK "$DIR/out.txt"; then
            echo "velixplus did not print OK for $1:" >&2
            head -20 "$DIR/out.txt" >&2
            exit 1
        fi
        best=$(awk -v a="$start" -v b="$end" -v best="$best" \
            'BEGIN { t = b - a; if (best == "" || t < best) best = t; printf "%.3f", best }')
    done
    echo "$best"
}

previous=""
printf '%-12s %10s %12s\n' operators seconds growth
for n in 1000 10000 100000; do
    generate "$n" "$DIR/bench$n.hop"
    t=$(check_time "$DIR/bench$n.hop")
    if [ -z "$previous" ]; then
        growth="-"
    else
        growth=$(awk -v a="$t" -v b="$previous" 'BEGIN { if (b > 0) printf "x %.1f", a / b; else print "-" }')
    fi
    printf '%-12s %10s %12s\n' "$n" "$t" "$growth"
    previous=$t
done
echo "(n log n would grow x 13.3 per tenfold size, n x 10)"

# The worst shapes found so far, each at a tenth of its size and at its size:
# all should grow about linearly (x 10).
# A chain of derived domains, each declared before the one it derives from.
domain_chain() {
    awk -v n="$1" 'BEGIN {
        print "MAIN PART Chain.\nBEGIN"
        for (k = n; k >= 2; k--) printf "  D%d : (D%d).\n", k, k - 1
        print "  D1 : (D0) / i = 2 .. 5.\n  D0 : (i = 1 .. 10)."
        printf "  VARIABLE x DEFINED ON D%d.\n  FOR D%d ASSUME x = i * i.\n", n, n
        printf "  VARIABLE s REAL.\n  s = SUM((D%d) x).\n  OUTPUT s (F10.1).\nEND PART.\n", n
    }' > "$2"
}
# One assignment whose right side is a chain of n additions.
operator_chain() {
    awk -v n="$1" 'BEGIN {
        print "MAIN PART Sum.\nBEGIN\n  VARIABLE x."
        printf "  x = 1"
        for (k = 1; k < n; k++) printf " + %d", k % 7
        print ".\n  OUTPUT x.\nEND PART."
    }' > "$2"
}
# n included files, each declaring one constant.
includes() {
    mkdir -p "$DIR/inc$1"
    awk -v n="$1" -v dir="$DIR/inc$1" 'BEGIN {
        for (k = 0; k < n; k++) {
            printf "INCLUDE \"inc%d/c%d.hin\".\n", n, k
            printf "CONSTANT c%d = %d.\n", k, k > (dir "/c" k ".hin")
            close(dir "/c" k ".hin")
        }
        print "MAIN PART Inc.\nBEGIN\n  VARIABLE x.\n  x = c0 + c1.\n  OUTPUT x.\nEND PART."
    }' > "$2"
}

echo
printf '%-52s %10s %10s %8s\n' shape "n/10 (s)" "n (s)" growth
for shape in "domain_chain 40000 derived domains, reverse order" \
             "operator_chain 4000 additions in one formula (the depth limit)" \
             "includes 20000 included files"; do
    set -- $shape
    name=$1
    n=$2
    shift 2
    $name $((n / 10)) "$DIR/$name-small.hop"
    $name "$n" "$DIR/$name.hop"
    small=$(check_time "$DIR/$name-small.hop")
    large=$(check_time "$DIR/$name.hop")
    growth=$(awk -v a="$large" -v b="$small" 'BEGIN { if (b > 0) printf "x %.1f", a / b; else print "-" }')
    printf '%-52s %10s %10s %8s\n' "$n $*" "$small" "$large" "$growth"
done

# The acceptance figures: best wall time of three runs and the largest
# resident size of any run, for each compiler.
echo
generate 100000 "$DIR/accept.hop"
python3 - "$DIR/accept.hop" "$DIR/out" "$VELIXPLUS" $REFERENCE <<'PY'
import os
import subprocess
import sys
import time

source, outdir = sys.argv[1:3]
compilers = sys.argv[3:]
os.makedirs(outdir, exist_ok=True)
size = os.path.getsize(source)
with open(source, "rb") as f:
    lines = sum(1 for _ in f)


def measure(compiler, args):
    # Each measurement in a child of its own, so that getrusage's maximum is
    # that of this compiler's runs alone.
    code = ("import resource,subprocess,sys,time\n"
            "best=None\n"
            "for _ in range(3):\n"
            "    t=time.perf_counter()\n"
            "    p=subprocess.run(sys.argv[1:],stdout=subprocess.PIPE,stderr=subprocess.STDOUT)\n"
            "    e=time.perf_counter()-t\n"
            "    if p.returncode!=0 or b'OK' not in p.stdout.split():\n"
            "        sys.exit(p.stdout.decode(errors='replace')[:2000])\n"
            "    best=e if best is None else min(best,e)\n"
            "print(best, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss*1024)\n")
    p = subprocess.run([sys.executable, "-c", code, compiler] + args + [source],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if p.returncode != 0:
        sys.exit("%s %s failed:\n%s%s" % (compiler, " ".join(args), p.stdout, p.stderr))
    seconds, peak = p.stdout.split()
    return float(seconds), int(peak)


print("acceptance on a source of 100,000 operators: %d lines, %.1f MB" % (lines, size / 1e6))
figures = []
for compiler in compilers:
    check, check_peak = measure(compiler, ["-check-syntax"])
    cseq, cseq_peak = measure(compiler, ["-t", "CSEQ", "-o", outdir])
    figures.append((lines / check, check_peak / size, cseq, cseq_peak / size))
names = ["this build"] + (["reference", "ratio"] if len(compilers) > 1 else [])
rows = [("-check-syntax, source lines per second", "at least 100,000", "%.0f", 0, True),
        ("-check-syntax, peak memory / source size", "-", "%.1f", 1, False),
        ("-t CSEQ, seconds", "under 5", "%.2f", 2, False),
        ("-t CSEQ, peak memory / source size", "under 10", "%.1f", 3, False)]
print("%-42s %16s" % ("figure", "limit") + "".join("%13s" % n for n in names))
for title, limit, form, k, higher_better in rows:
    cells = [form % f[k] for f in figures]
    if len(figures) > 1:
        # Improvement factor: how many times better this build is.
        a, b = figures[0][k], figures[1][k]
        cells.append("x %.2f" % ((a / b) if higher_better else (b / a)))
    print("%-42s %16s" % (title, limit) + "".join("%13s" % c for c in cells))
if len(figures) > 1:
    print("(ratio: how many times better this build is than the reference)")
PY
