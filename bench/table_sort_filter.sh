#!/bin/sh
# The table view sorting and filtering 1,000,000 rows; GNU sort and grep on
# the same file as references.
set -e
BUILD=${1:-build-release}
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_table_sort_filter" "$DIR"
