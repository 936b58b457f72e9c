#!/usr/bin/env bash
# Builds the window and photographs it on a virtual X display, comparing a
# pair of sample folders made here, with HOME and the XDG folders in a
# scratch folder.  Writes the PNGs that the README and the metainfo show:
#   docs/window.png    the main window with its five lists
#   docs/details.png   the detail view of the files newer in folder 1
# Run it after a change to what the window shows, and commit the PNGs.
#   scripts/screenshots.sh [OUTPUT-FOLDER]     (docs/ by default)
set -euo pipefail
ZELVARAN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$ZELVARAN_ROOT/scripts/setup.sh"

zelvaran_install "${ZELVARAN_PACKAGES[@]}" xvfb xauth x11-apps netpbm xdotool libxcb-cursor0 fonts-dejavu-core
zelvaran_build "$ZELVARAN_ROOT/build" Release zelvaran
program="$ZELVARAN_ROOT/build/bin/zelvaran"
out=$(realpath "${1:-$ZELVARAN_ROOT/docs}")

# A scratch folder of a fixed name, so that the folder fields read the same
# on every run.
scratch="${TMPDIR:-/tmp}/zelvaran-screenshots"
mkdir -m 700 "$scratch" || { echo "$scratch is in the way: remove it first" >&2; exit 1; }
xvfb=""
window_pid=""
cleanup() {
    [ -n "$window_pid" ] && kill "$window_pid" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/cache" "$scratch/runtime"
chmod 700 "$scratch/runtime"

# The sample pair: a folder of documents and its older copy on a stick, with
# files in every list.  Fixed dates, so that each run shows the same window.
one="$scratch/home/Documents"
two="$scratch/home/Stick/Documents"
mkdir -p "$one" "$two"
sample() { # FOLDER NAME SIZE DATE
    head -c "$3" /dev/zero | tr '\0' 'x' >"$1/$2"
    touch -d "$4" "$1/$2"
}
sample "$one" "Budget 2026.ods" 48213 "2026-12-18 17:42:05"
sample "$one" "Holiday route.gpx" 120544 "2026-08-02 09:15:40"
sample "$one" "Letter to the council.odt" 23310 "2026-11-30 11:02:19"
sample "$one" "Tax return 2025.pdf" 310277 "2026-04-21 20:33:51"
sample "$two" "Tax return 2025.pdf" 310277 "2026-04-21 20:33:51"
sample "$one" "Recipes.odt" 64120 "2026-12-27 19:10:02"
sample "$two" "Recipes.odt" 61008 "2026-10-03 08:45:27"
sample "$one" "Reading list.txt" 2210 "2026-12-29 22:01:45"
sample "$two" "Reading list.txt" 1984 "2026-09-14 07:30:12"
sample "$one" "Club members.ods" 15032 "2026-05-09 13:20:00"
sample "$two" "Club members.ods" 16544 "2026-12-20 18:05:33"
sample "$one" "Insurance.pdf" 98002 "2025-02-11 10:00:00"
sample "$two" "Insurance.pdf" 98002 "2025-02-11 10:00:00"
sample "$one" "Notes.txt" 5410 "2026-12-30 08:12:57"
sample "$two" "Notes.txt" 5410 "2026-12-30 08:12:57"
sample "$two" "Old address book.vcf" 8732 "2024-06-30 16:48:09"
sample "$two" "Scan 0001.png" 845120 "2026-03-15 12:00:44"

# A display number of our own: Xvfb writes the one it took.
exec 3<>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
[ -s "$scratch/display" ] || { echo "Xvfb did not start:" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }

export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime"
display=":$(head -n1 "$scratch/display")"
export DISPLAY="$display" QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 TZ=UTC
"$program" "$one" "$two" >"$scratch/window.log" 2>&1 &
window_pid=$!

window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$window_pid" --class Zelvaran | head -n1) || true
[ -n "$window" ] || { echo "The window did not appear:" >&2; cat "$scratch/window.log" >&2; exit 1; }
# The pass over the two small folders ends at once; give the lists a moment
# to be drawn.
sleep 2

# shot NAME: the main window as it is drawn now, as out/NAME.png.
shot() {
    xwd -id "$window" -silent | xwdtopnm 2>/dev/null | pnmtopng -compression 9 >"$scratch/$1.png"
    mv "$scratch/$1.png" "$out/$1.png"
    echo "$out/$1.png"
}
shot window

# The detail view of the files newer in folder 1, opened from the keyboard
# as a user would: Tab from the first field walks the second, each list's
# button and list and Reverse Functions, up to the button of that list.
xdotool windowfocus --sync "$window"
xdotool key --delay 150 Tab Tab Tab Tab Tab Tab Tab space
sleep 1
shot details
