#!/bin/sh
# Replace All of a(i) by A(i) over a 100 MB source of 1,416,995 lines and its
# undo, each against sed doing the same replacement on the same file in the
# same run (CPU time, limit x 2), with the memory of the process and the
# worst pause of the window; Find in Files over a tree of 10,000 files into
# the output window, against grep.
set -e
BUILD=${1:-build-release}
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_find_replace" "$DIR"
