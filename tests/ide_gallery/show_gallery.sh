#!/bin/sh
# On the X display already set: starts the gallery, waits until it has shown
# every window and the menu (it has then saved the menu's picture), saves the
# list of gallery windows as FOLDER/windows.txt and the whole screen as
# FOLDER/screen.png, and ends the gallery.
#   show_gallery.sh GALLERY FOLDER
gallery=$1
shots=$2
"$gallery" --shots "$shots" &
pid=$!
tries=0
until [ -s "$shots/menu.png" ]; do
    tries=$((tries + 1))
    [ $tries -gt 200 ] && break
    sleep 0.3
done
sleep 2 # time to draw on the screen
xdotool search --onlyvisible --name '^(Velix controls|Velix|Properties|Compiler folder)$' > "$shots/windows.txt"
import -window root "$shots/screen.png"
kill $pid
wait $pid 2>/dev/null
exit 0
