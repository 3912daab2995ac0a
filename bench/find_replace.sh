#!/bin/sh
# Replace All over a 1,000,000-line source and its undo, against sed; Find
# in Files over a tree of 10,000 files into the output window, against grep.
set -e
BUILD=${1:-build-release}
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_find_replace" "$DIR"
