#!/bin/sh
# The source view on a 1,000,000-line source: open to last page, keystroke
# with repaint, lines lexed again after an edit.
set -e
BUILD=${1:-build-release}
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_source_view" "$DIR"
