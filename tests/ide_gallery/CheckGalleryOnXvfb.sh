#!/bin/sh
# The gallery on a virtual X screen: its windows are found by their titles
# with xdotool, and a picture of the whole screen holds what they drew (many
# colours, not an empty screen). Skipped (77) without Xvfb and its tools.
#   CheckGalleryOnXvfb.sh GALLERY FOLDER
gallery=${1:?gallery program}
shots=${2:?picture folder}
for tool in xvfb-run xdotool import identify; do
    command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
# Another virtual server starting or ending on a busy machine now and then
# takes the display: the gallery then cannot connect, and runs again.
for attempt in 1 2 3; do
    rm -rf "$shots"
    mkdir -p "$shots"
    ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "-screen 0 1280x1000x24" \
        "$(dirname "$0")/show_gallery.sh" "$gallery" "$shots" 2>"$shots/errors.txt"
    grep -q "could not connect to display" "$shots/errors.txt" || break
    echo "the gallery could not connect to its display (attempt $attempt)"
done
[ -s "$shots/windows.txt" ] || { echo "the gallery windows did not appear"; cat "$shots/errors.txt"; exit 1; }
colours=$(identify -format %k "$shots/screen.png")
echo "screen picture with $colours colours"
[ "$colours" -gt 50 ] || { echo "the screen is nearly empty"; exit 1; }
