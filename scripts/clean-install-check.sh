#!/usr/bin/env bash
# Installs the package on a clean Debian 12 as the README says, and removes
# it again: builds the .deb (cpack -G DEB in build/), makes a minimal
# Debian 12 in a scratch folder with debootstrap, and there runs
# `apt-get install ./zelvaran_*.deb`, both programs (the window on a virtual
# display), `apt-get remove zelvaran`, and checks that none of the package's
# files is left.  Needs root (chroot, a mount of /proc) and the Debian
# archive; takes a few minutes.  Not part of ./test.sh or CI.
#   scripts/clean-install-check.sh      # prints PASS or FAIL per check
set -euo pipefail
ZELVARAN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$ZELVARAN_ROOT/scripts/setup.sh"

[ "$(id -u)" -eq 0 ] || { echo "run as root: chroot and mount need it" >&2; exit 2; }
zelvaran_install "${ZELVARAN_PACKAGES[@]}" debootstrap
zelvaran_build "$ZELVARAN_ROOT/build" Release

scratch=$(mktemp -d)
root="$scratch/root"
cleanup() {
    if mountpoint -q "$root/proc" 2>/dev/null; then
        umount "$root/proc"
    fi
    # Removed only once nothing is mounted below it.
    if ! grep -q " $scratch/" /proc/mounts; then
        rm -rf --one-file-system "$scratch"
    else
        echo "left $scratch in place: something is still mounted below it" >&2
    fi
}
trap cleanup EXIT

(cd "$ZELVARAN_ROOT/build" && cpack -G DEB -B "$scratch/deb" >"$scratch/cpack.log")
deb=$(ls "$scratch"/deb/zelvaran_*.deb)
echo "Making a minimal Debian 12 in $root ..."
debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >"$scratch/debootstrap.log" 2>&1 ||
    { tail -20 "$scratch/debootstrap.log" >&2; exit 1; }
mount -t proc proc "$root/proc"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root DEBIAN_FRONTEND=noninteractive sh -c "$1"; }

failures=0
check() { # WHAT COMMAND
    if in_root "$2" >>"$scratch/checks.log" 2>&1; then
        echo "PASS  $1"
    else
        echo "FAIL  $1 (see the lines above it in the log below)"
        echo "---- $1" >>"$scratch/checks.log"
        failures=$((failures + 1))
    fi
}

in_root "apt-get update" >"$scratch/update.log" 2>&1
check "apt-get install ./$(basename "$deb")" "cd /tmp && apt-get install -y ./$(basename "$deb")"
check "zelvaran --version" "zelvaran --version | grep -q '^zelvaran (Zelvaran) '"
check "zelvaran-compare on two folders" \
    "mkdir -p /tmp/a /tmp/b && echo x >/tmp/a/f && zelvaran-compare /tmp/a /tmp/b; [ \$? -eq 1 ]"
check "the man pages" "[ -s /usr/share/man/man1/zelvaran.1.gz ] && [ -s /usr/share/man/man1/zelvaran-compare.1.gz ]"
# The window on a virtual display: still up after 4 seconds.  Xvfb is not the
# package's: it comes in for this check only.
check "the window on X" "apt-get install -y --no-install-recommends xvfb xauth >/dev/null &&
    mkdir -p /tmp/home /tmp/run && chmod 700 /tmp/run &&
    HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/run xvfb-run -a sh -c 'zelvaran /tmp/a /tmp/b & p=\$!; sleep 4; kill -0 \$p && kill \$p'"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' >"$root/tmp/files"
check "apt-get remove zelvaran" "apt-get remove -y zelvaran && ! dpkg-query -W zelvaran 2>/dev/null"
check "none of the package's files left" "! while read -r f; do [ -e \"\$f\" ] && echo \"left: \$f\"; done </tmp/files | grep ."
if [ "$failures" -gt 0 ]; then
    cat "$scratch/checks.log" >&2
    exit 1
fi
