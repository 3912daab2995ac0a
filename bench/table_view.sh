#!/bin/sh
# The table view on a table of 1,000,000 rows and 8 columns: open to the
# first page shown, memory against the file, pages scrolled, the save; the
# text store and Python's csv module on the same file as references.
set -e
BUILD=${1:-build-release}
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_table_view" "$DIR"
