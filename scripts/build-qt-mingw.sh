#!/usr/bin/env bash
# Builds Qt's core and test libraries for 64-bit Windows with MinGW-w64, from
# Debian's own source of the Qt the host has (the same version, so the host's
# moc and other tools serve the Windows build), and installs them into
# PREFIX (default build-win/qt-mingw).  The Windows tests link them.  Only
# QtCore and QtTest are built: no gui, widgets, network, sql, xml or dbus.
#
#   scripts/build-qt-mingw.sh [PREFIX]
#
# A PREFIX already holding this build (same source version, same options) is
# kept as it is, so a second run takes a second; a clean clone builds anew.
# The source comes through apt from Debian's archive, which checks it against
# the archive's signed index; dpkg-source checks the tarballs against the
# checksums of the .dsc.  apt's own state is not changed: the source index is kept
# in a folder of this build.
set -euo pipefail
ZELVARAN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$ZELVARAN_ROOT/scripts/setup.sh"

prefix=${1:-$ZELVARAN_ROOT/build-win/qt-mingw}
prefix=$(mkdir -p "$prefix" && cd "$prefix" && pwd)
if [ -n "$(ls -A "$prefix")" ] && [ ! -f "$prefix/.zelvaran-stamp" ]; then
    echo "$prefix holds files but no Qt that this script built: not touched" >&2
    exit 2
fi
work="$prefix.work"
toolchain="$ZELVARAN_ROOT/cmake/mingw-w64.cmake"

zelvaran_install "${ZELVARAN_PACKAGES[@]}" "${ZELVARAN_WINDOWS_PACKAGES[@]}"

# The host's Qt: its tools build the Windows libraries, so the source must be
# of the same version.
version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
options=(
    -DCMAKE_BUILD_TYPE=Release
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DBUILD_WITH_PCH=OFF
    -DFEATURE_gui=OFF -DFEATURE_widgets=OFF -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_xml=OFF
    -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF -DFEATURE_icu=OFF
    -DFEATURE_zstd=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_doubleconversion=OFF
)
stamp="qt6-base $version for x86_64-w64-mingw32: ${options[*]} $(sha256sum "$toolchain" | cut -c1-16)"
if [ -f "$prefix/.zelvaran-stamp" ] && [ "$(cat "$prefix/.zelvaran-stamp")" = "$stamp" ]; then
    exit 0
fi
echo "Building Qt $version (core and test) for Windows into $prefix" >&2
start=$SECONDS

# Debian's source index, for the same archive the host installs from.
rm -rf "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache"
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
cat >"$work/apt/debian.sources" <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
apt_opts=(-o "Dir::Etc::SourceList=$work/apt/debian.sources" -o Dir::Etc::SourceParts=/nonexistent
          -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
          -o APT::Sandbox::User=root)
apt-get "${apt_opts[@]}" -qq update
(cd "$work" && apt-get "${apt_opts[@]}" -qq source --download-only "qt6-base=$version")
# The maintainer's signature of the .dsc needs Debian's keyring of people,
# which this does not install; the archive's signature above covers it.
dpkg-source -x "$work"/qt6-base_*.dsc "$work/src" >"$work/source.log" 2>&1 || { cat "$work/source.log" >&2; exit 1; }

# The host's Qt tools, found through its CMake packages.
cmake -S "$work/src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
    "${options[@]}" >"$work/configure.log" || { tail -50 "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" --parallel >"$work/build.log" || { tail -50 "$work/build.log" >&2; exit 1; }
rm -rf "${prefix:?}"/*
cmake --install "$work/build" >/dev/null
echo "$stamp" >"$prefix/.zelvaran-stamp"
rm -rf "$work"
echo "Qt for Windows built in $((SECONDS - start)) s" >&2
