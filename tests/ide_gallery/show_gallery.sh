#!/bin/sh
# On the X display already set: starts the gallery, waits until it has shown
# every window and the menu (it has then saved the menu's picture) and until
# the screen shows them drawn, saves the list of gallery windows as
# FOLDER/windows.txt and the whole screen as FOLDER/screen.png, and ends the
# gallery. The waits poll; their ceiling (five minutes, stretched by
# VELIX_TIMEOUT_SCALE) only ends a hang.
#   show_gallery.sh GALLERY FOLDER
gallery=$1
shots=$2
polls=$(awk -v scale="${VELIX_TIMEOUT_SCALE:-1}" 'BEGIN { scale += 0; if (scale <= 0) scale = 1; print int(1000 * scale) }')
# Polls the condition while the gallery runs.
wait_until() {
    n=0
    until "$@"; do
        n=$((n + 1))
        [ $n -gt "$polls" ] && return 1
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.3
    done
}
drawn() {
    import -window root "$shots/screen.png" && [ "$(identify -format %k "$shots/screen.png")" -gt 50 ]
}
"$gallery" --shots "$shots" &
pid=$!
wait_until test -s "$shots/menu.png" && wait_until drawn
xdotool search --onlyvisible --name '^(Velix controls|Velix|Properties|Compiler folder)$' > "$shots/windows.txt"
kill $pid
wait $pid 2>/dev/null
exit 0
