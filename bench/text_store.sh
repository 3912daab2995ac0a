#!/bin/sh
# The text store: load and save a 1,000,000-line, 60 MB source.
set -e
BUILD=${1:-build-release}
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
"$BUILD/bench/bench_text_store" "$DIR"
