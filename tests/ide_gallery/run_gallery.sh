#!/bin/sh
# Shows the widget gallery on a virtual screen (Xvfb) and saves a picture of
# the whole screen as FOLDER/screen.png, besides the pictures of each window.
#   tests/ide_gallery/run_gallery.sh BUILD_DIR FOLDER
set -e
build=${1:?build folder}
shots=${2:?picture folder}
mkdir -p "$shots"
ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "-screen 0 1280x1000x24" \
    "$(dirname "$0")/show_gallery.sh" "$build/tests/ide_gallery/velix_widget_gallery" "$shots"
