# Sourced by run.sh and test.sh: installs the Debian packages that are missing,
# then configures and builds into build/.  Quick when everything is in place.

# dpkg-dev: dpkg-buildflags, whose hardening flags release builds take, and
# dpkg-shlibdeps for the package.
ZELVARAN_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libicu-dev dpkg-dev)
# What the tests use beside the build: a client of the desktop trash, the
# desktop's validators, the package checker, the man page formatter, the
# locales and the time zones some tests read dates in.
ZELVARAN_TEST_PACKAGES=(trash-cli desktop-file-utils appstream lintian groff-base locales tzdata)
# The Windows build and its tests under Wine (scripts/windows-tests.sh):
# MinGW-w64 with POSIX threads, Wine, and what building Qt for Windows from
# Debian's source takes (scripts/build-qt-mingw.sh).
ZELVARAN_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 xz-utils debian-archive-keyring)

zelvaran_missing_packages() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
    done
}

zelvaran_install() {
    local missing
    missing=$(zelvaran_missing_packages "$@")
    [ -z "$missing" ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: $missing" >&2
    # shellcheck disable=SC2086
    if ! $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing; then
        $sudo apt-get update
        # shellcheck disable=SC2086
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
    fi
}

# zelvaran_build DIR TYPE [TARGET...]: builds the targets named, or everything.
zelvaran_build() {
    local dir=$1 type=$2
    shift 2
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$ZELVARAN_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
    fi
    if [ $# -gt 0 ]; then
        cmake --build "$dir" --parallel --target "$@"
    else
        cmake --build "$dir" --parallel
    fi
}

# zelvaran_run_tests DIR [CTEST_OPTION...]: runs the tests of a build folder
# headless, with HOME, the XDG folders and TMPDIR in a scratch folder that is
# removed afterwards, so no test touches the user's files, settings or trash.
zelvaran_run_tests() {
    local dir=$1 scratch status=0
    shift
    scratch=$(mktemp -d)
    mkdir -p "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/state" "$scratch/tmp"
    (
        export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
        export XDG_STATE_HOME="$scratch/state"
        export TMPDIR="$scratch/tmp" QT_QPA_PLATFORM=offscreen
        cd "$dir"
        ctest --output-on-failure --parallel "$(nproc)" "$@"
    ) || status=$?
    rm -rf "$scratch"
    return "$status"
}
