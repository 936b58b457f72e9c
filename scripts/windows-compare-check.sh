#!/usr/bin/env bash
# The command line on Windows against the command line on Linux: builds
# zelvaran-compare for Linux (build/) and zelvaran-compare.exe for Windows
# with MinGW-w64, makes folder pairs (bench/make-folders.sh and a few of its
# own: names beyond ASCII, times of many years), runs both programs on them
# with the same options and compares what they print and their exit
# statuses.  The Windows program runs under Wine and names the folders every
# way a Windows user may: a drive letter with "\" and with "/", "~" (the
# user's profile folder, %USERPROFILE%) and a relative path with "\".
#
#   scripts/windows-compare-check.sh [N]
#
# N is the number of files of each generated folder (default 300).  The
# Windows build goes to $ZELVARAN_WINDOWS_BUILD when set, else to
# build-win-cli/ (the core and the command line only, no Qt).  Exits 0 when
# every case gives the same on both, 1 otherwise; each case prints SAME or
# DIFF.  Its folders, Wine's and the programs' state live in a scratch
# folder that is removed at the end.
set -euo pipefail
ZELVARAN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$ZELVARAN_ROOT/scripts/setup.sh"

n=${1:-300}
if ! [[ $n =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [N]" >&2
    exit 2
fi

zelvaran_install "${ZELVARAN_PACKAGES[@]}" "${ZELVARAN_WINDOWS_PACKAGES[@]}"
zelvaran_build "$ZELVARAN_ROOT/build" Release zelvaran-compare zelvaran-makefolders
linux="$ZELVARAN_ROOT/build/bin/zelvaran-compare"

start=$SECONDS
winbuild=${ZELVARAN_WINDOWS_BUILD:-$ZELVARAN_ROOT/build-win-cli}
if [ ! -f "$winbuild/build.ninja" ]; then
    cmake -S "$ZELVARAN_ROOT" -B "$winbuild" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$ZELVARAN_ROOT/cmake/mingw-w64.cmake" -DZELVARAN_CORE_ONLY=ON >/dev/null
fi
cmake --build "$winbuild" --parallel --target zelvaran-compare
windows="$winbuild/bin/zelvaran-compare.exe"
echo "Windows build: $((SECONDS - start)) s"

scratch=$(mktemp -d)
cleanup() {
    wineserver --kill 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# Wine's own folder in the scratch folder; the pairs lie in the Windows
# user's profile folder there, so that "~" reaches them.
export WINEPREFIX="$scratch/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
start=$SECONDS
wineboot --init >/dev/null 2>&1
wineserver --wait
profile=$(wine cmd /c 'echo %USERPROFILE%' 2>/dev/null | tr -d '\r')
profileUnix=$(winepath -u "$profile" 2>/dev/null | tr -d '\r')
profileUnix=${profileUnix%/}
echo "Wine ready: $((SECONDS - start)) s"
root="$profileUnix/zelvaran-check"
mkdir -p "$root"
# The Linux program's state and home, away from the user's.
export HOME="$scratch/home" XDG_STATE_HOME="$scratch/state"
mkdir -p "$HOME" "$XDG_STATE_HOME"

gen="$ZELVARAN_ROOT/build/bin/zelvaran-makefolders"
"$gen" "$n" "$root/flat" >/dev/null
"$gen" --tree "$n" "$root/tree" >/dev/null

# Names beyond ASCII, pairs that differ in letter case only (ASCII and
# beyond), a read-only file, a link to a file, a link to a folder and
# folders that are no pattern's.
names="$root/names"
mkdir -p "$names/one/sub" "$names/two/sub"
for f in "Grüße.txt" "日本語の文書.txt" "emoji 😀.txt" "Ärger.doc" "long name with spaces.jpeg" "a.b.c.d"; do
    printf '%s\n' "$f" >"$names/one/$f"
done
cp -p "$names/one/Grüße.txt" "$names/two/Grüße.txt"
cp -p "$names/one/日本語の文書.txt" "$names/two/日本語の文書.txt"
printf 'other\n' >"$names/two/ärger.DOC"
printf 'newer\n' >"$names/two/emoji 😀.txt"
touch -d '2030-01-01 00:00:00 UTC' "$names/two/emoji 😀.txt"
printf 'x\n' >"$names/one/read-only.txt"
cp -p "$names/one/read-only.txt" "$names/two/read-only.txt"
chmod 444 "$names/one/read-only.txt" "$names/two/read-only.txt"
printf 'deep\n' >"$names/one/sub/deep.txt"
printf 'deep\n' >"$names/two/sub/Deep.TXT"
ln -s "Grüße.txt" "$names/one/link to Grüße.txt"
ln -s sub "$names/one/link to sub"

# Times of many years, in and out of daylight time, before 1980 and after
# 2107, where the year's own rules decide the local time (New York changed
# its rules in 2007, Sydney in 2008).  Windows keeps no rules for the years
# before the first it knows of a zone and takes that year's for them (Berlin
# in 1975 would have summer time there), so the years start in 1979.
times="$root/times"
mkdir -p "$times/one" "$times/two"
i=0
for t in '1979-12-31 23:00' '1985-01-15 08:30' '2006-03-20 12:00' '2006-10-29 00:30' '2007-03-20 12:00' \
    '2024-03-31 01:30' '2024-10-27 00:30' '2024-06-15 23:59:59' '2100-02-28 12:00' '2150-07-01 12:00'; do
    i=$((i + 1))
    printf '%s\n' "$t" >"$times/one/t$i.txt"
    touch -d "$t UTC" "$times/one/t$i.txt"
    cp -p "$times/one/t$i.txt" "$times/two/t$i.txt"
done
touch -d '2024-10-27 01:30 UTC' "$times/two/t7.txt" # one hour apart across the change
touch -d '2006-03-20 13:00:01 UTC' "$times/two/t3.txt"

status=0
cases=0
same=0

# Free space moves while the programs run: left out of the comparison.
steady() {
    sed -e 's/  (free: [^)]*)//' -e 's/"free_space":{[^}]*},\{0,1\}//' -e 's/"free_bytes":{[^}]*},\{0,1\}//' \
        -e 's/,}/}/g'
}

# check LABEL TZ LINUX_ARGS... -- WINDOWS_ARGS...: runs both in the pair's
# folder and compares their output, standard error and exit status.
check() {
    local label=$1 tz=$2
    shift 2
    local -a largs=() wargs=()
    while [ "$1" != -- ]; do
        largs+=("$1")
        shift
    done
    shift
    wargs=("$@")
    local lrc=0 wrc=0
    TZ=$tz "$linux" "${largs[@]}" >"$scratch/l.out" 2>"$scratch/l.err" || lrc=$?
    TZ=$tz wine "$windows" "${wargs[@]}" >"$scratch/w.out" 2>"$scratch/w.err" || wrc=$?
    cases=$((cases + 1))
    if [ "$lrc" = "$wrc" ] && cmp -s <(steady <"$scratch/l.out") <(steady <"$scratch/w.out") \
        && cmp -s "$scratch/l.err" "$scratch/w.err"; then
        same=$((same + 1))
        echo "SAME (exit $lrc) $label"
    else
        status=1
        echo "DIFF (exit $lrc on Linux, $wrc on Windows) $label"
        diff <(steady <"$scratch/l.out") <(steady <"$scratch/w.out") | head -8 || true
        diff "$scratch/l.err" "$scratch/w.err" | head -4 || true
    fi
}

winpath() {
    winepath -w "$1" 2>/dev/null | tr -d '\r'
}

start=$SECONDS
for pair in flat tree names times; do
    dir="$root/$pair"
    cd "$dir"
    one=$(winpath "$dir/one")
    two=$(winpath "$dir/two")
    slashed1=${one//\\//}
    slashed2=${two//\\//}
    home1="~/zelvaran-check/$pair/one"
    home2="~\\zelvaran-check\\$pair\\two"
    # The text report names the patterns as given: the same relative names.
    for opts in "" "-r" "--stat -r" "--names -r" "--names -0 -r" "--case-sensitive -r"; do
        # shellcheck disable=SC2086
        check "$pair: $opts one two" UTC --no-memory $opts one two -- --no-memory $opts one two
    done
    # Numbers grouped as the numeric locale says.  LC_NUMERIC alone: Wine
    # reads the names of the files below it in LC_CTYPE's character set.
    LC_NUMERIC=de_DE.UTF-8 check "$pair: text in German" UTC --no-memory -r one two -- --no-memory -r one two
    for tz in UTC Europe/Berlin America/New_York Australia/Sydney; do
        check "$pair: --json -r, drive and \\, $tz" "$tz" --no-memory --json -r "$dir/one" "$dir/two" \
            -- --no-memory --json -r "$one" "$two"
    done
    check "$pair: --json -r, drive and /" UTC --no-memory --json -r "$dir/one" "$dir/two" \
        -- --no-memory --json -r "$slashed1" "$slashed2"
    check "$pair: --json -r, ~ for the profile folder" UTC --no-memory --json -r "$dir/one" "$dir/two" \
        -- --no-memory --json -r "$home1" "$home2"
    check "$pair: --json, relative with \\ and a mask" UTC --no-memory --json 'one/*.txt' 'two/*.TXT' \
        -- --no-memory --json 'one\*.txt' 'two\*.TXT'
    check "$pair: --json --ignore-hour-shift -r" Europe/Berlin --no-memory --json --ignore-hour-shift -r one two \
        -- --no-memory --json --ignore-hour-shift -r one two
    check "$pair: --json -r --exclude" UTC --no-memory --json -r --exclude '*.jpeg;Photos;sub' one two \
        -- --no-memory --json -r --exclude '*.jpeg;Photos;sub' one two
    check "$pair: --json --compare-contents -r" UTC --no-memory --json --compare-contents -r one two \
        -- --no-memory --json --compare-contents -r one two
    check "$pair: a folder that does not exist" UTC --no-memory one nothere -- --no-memory one nothere
    check "$pair: a folder with itself" UTC --no-memory --json -r one one -- --no-memory --json -r one one
    # The memory of matched files: a pass, a file gone from folder 2, a pass.
    check "$pair: --json, first pass with memory" UTC --json one two -- --json one two
done

# The memory's marks: a pair found identical, then one of its files gone.
cd "$root/names"
check "names: --json, second pass with memory" UTC --json one two -- --json one two
rm "$root/names/two/Grüße.txt"
check "names: --json, a matched file gone from folder 2" UTC --json one two -- --json one two

# DOS 8.3 names: Windows gives a long name a short one, Linux none, so the
# lists differ by design; each name listed must be an 8.3 name (a name that
# already is one, in any letter case, has no other).
cd "$root/flat"
short='^[A-Z0-9_~!#$%&()@^{}-]{1,8}(\.[A-Z0-9_~!#$%&()@^{}-]{1,3})?$'
cases=$((cases + 1))
wrc=0
wine "$windows" --no-memory --names --dos-names one two >"$scratch/w.out" 2>"$scratch/w.err" || wrc=$?
if [ "$wrc" -le 1 ] && [ -s "$scratch/w.out" ] \
    && ! grep -vqiE "$short" "$scratch/w.out"; then
    same=$((same + 1))
    echo "SAME (exit $wrc) flat: --dos-names lists 8.3 names only ($(wc -l <"$scratch/w.out") names)"
else
    status=1
    echo "DIFF (exit $wrc) flat: --dos-names gave names that are not 8.3:"
    grep -viE "$short" "$scratch/w.out" | head -5 || true
fi
echo "Runs: $((SECONDS - start)) s"
echo "$same of $cases cases the same on Linux and under Wine"
exit "$status"
