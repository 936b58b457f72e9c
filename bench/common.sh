# Sourced by the benchmark scripts: the project's set-up (zelvaran_install and
# the package list), BUILD_DIR, and what the scripts share.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ZELVARAN_ROOT=$(dirname "$here")
source "$ZELVARAN_ROOT/scripts/setup.sh"
export BUILD_DIR=${BUILD_DIR:-$ZELVARAN_ROOT/build}
bin="$BUILD_DIR/bin"
# Where generated test data is kept between runs.
cache=${BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zelvaran-bench}

# Configures BUILD_DIR (again, so new bench/ folders are picked up) and builds
# only the given targets, so work in progress elsewhere in the tree does not
# stop a benchmark.
bench_build() {
    if [ -f "$BUILD_DIR/build.ninja" ]; then
        cmake "$BUILD_DIR" >/dev/null
    else
        cmake -S "$ZELVARAN_ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    fi
    cmake --build "$BUILD_DIR" --parallel --target "$@" >&2
}

# bench_alternate CSV PREPARE RUNS NAME CMD [NAME CMD]...: times each command
# (a shell line, its output dropped) RUNS times after two untimed rounds, each
# run after PREPARE.  The commands take turns, in reverse order every other
# round, so a change in the machine's load meets all of them alike; hyperfine
# would run all runs of one command first.  A failing command ends the
# script.  Writes CSV (command,mean,stddev,median,min,max in seconds) and a
# summary to standard error.
bench_alternate() {
    local csv=$1 prepare=$2 runs=$3
    shift 3
    local -a names=() cmds=() order=()
    while [ $# -ge 2 ]; do
        names+=("$1")
        cmds+=("$2")
        shift 2
    done
    local raw round i start end
    raw=$(mktemp)
    for ((round = 0; round < runs + 2; round++)); do
        order=("${!cmds[@]}")
        if ((round % 2)); then
            order=()
            for ((i = ${#cmds[@]} - 1; i >= 0; i--)); do order+=("$i"); done
        fi
        for i in "${order[@]}"; do
            bash -c "$prepare" >/dev/null
            start=$(date +%s%N)
            if ! bash -c "${cmds[i]}" >/dev/null; then
                echo "Failed: ${cmds[i]}" >&2
                rm -f "$raw"
                exit 1
            fi
            end=$(date +%s%N)
            ((round < 2)) || echo "${names[i]} $((end - start))" >>"$raw"
        done
    done
    sort -k1,1 -k2,2n "$raw" | awk -v csv="$csv" '
        function flush() {
            if (n == 0) return
            mean = sum / n; var = 0
            for (j = 1; j <= n; j++) var += (t[j] - mean) ^ 2
            sd = n > 1 ? sqrt(var / (n - 1)) : 0
            med = n % 2 ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2
            printf "%s,%.6f,%.6f,%.6f,%.6f,%.6f\n", name, mean, sd, med, t[1], t[n] >> csv
            printf "  %-28s median %8.3f s   mean %8.3f s ± %.3f   range %.3f … %.3f   %d runs\n",
                name, med, mean, sd, t[1], t[n], n > "/dev/stderr"
        }
        BEGIN { print "command,mean,stddev,median,min,max" > csv }
        $1 != name { flush(); name = $1; n = 0; sum = 0 }
        { t[++n] = $2 / 1e9; sum += $2 / 1e9 }
        END { flush() }'
    rm -f "$raw"
}

# For the scripts that time zelvaran-filebench: installs the project's
# packages, hyperfine, coreutils and any packages given, builds the program
# and sets fb to it.
bench_filebench() {
    zelvaran_install "${ZELVARAN_PACKAGES[@]}" hyperfine coreutils "$@"
    bench_build zelvaran-filebench
    fb="$bin/zelvaran-filebench"
}

# A folder for a script's test files, removed when the script ends:
# $BENCH_WORK, or a new one named PREFIX.XXXXXX under $TMPDIR or /var/tmp.
# Sets work and enters it.
bench_workdir() {
    work=${BENCH_WORK:-$(mktemp -d "${TMPDIR:-/var/tmp}/$1.XXXXXX")}
    mkdir -p "$work"
    trap 'rm -rf "$work"' EXIT
    cd "$work"
}

# The one argument N of a script, a positive whole number.
bench_count_arg() {
    if [ $# -ne 1 ] || ! [[ $1 =~ ^[1-9][0-9]*$ ]]; then
        echo "usage: $0 N" >&2
        exit 2
    fi
}

# Two folders of N files each, made once per N and generator version and
# then reused; sets data to the folder holding one/ and two/.  With a second
# argument "tree" the files are spread over two trees of 1,000 folders.
bench_folders() {
    local n=$1 kind=${2:-flat} stamp
    if [ "$kind" = tree ]; then
        data="$cache/trees-$n"
    else
        data="$cache/folders-$n"
    fi
    stamp="$n $(sha1sum "$here/gen/makefolders.cpp" | cut -c1-12)"
    if [ "$(cat "$data/made-with" 2>/dev/null)" != "$stamp" ]; then
        echo "Making two $kind folders of $n files in $data" >&2
        if [ "$kind" = tree ]; then
            "$here/make-folders.sh" --tree "$n" "$data"
        else
            "$here/make-folders.sh" "$n" "$data"
        fi
    fi
}

# bench_median CSV NAME: the median seconds of NAME in a CSV of bench_alternate.
bench_median() {
    awk -F, -v n="$2" 'NR > 1 && $1 == n { print $4 }' "$1"
}

# bench_turns CSV RUNS PREPARE -n NAME COMMAND -n NAME COMMAND...: the named
# commands in turn through bench_alternate, the first against the rest.
bench_turns() {
    local csv=$1 runs=$2 prepare=$3
    shift 3
    local -a named=()
    while [ $# -ge 3 ] && [ "$1" = -n ]; do
        named+=("$2" "$3")
        shift 3
    done
    local -a others=()
    local i
    for ((i = 2; i < ${#named[@]}; i += 2)); do others+=("${named[i]}"); done
    echo "Timing ${named[0]} against ${others[*]}, $runs runs each, taking turns:" >&2
    bench_alternate "$csv" "$prepare" "$runs" "${named[@]}"
}
