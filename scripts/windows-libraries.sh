#!/usr/bin/env bash
# Builds the static 64-bit Windows libraries that the Windows build links (ogg, vorbis, FLAC,
# png, jpeg, GoogleTest) from Debian's own source packages with the mingw-w64 cross compiler,
# and prints the prefix folder they are installed in (the last line of its output).
#
# The prefix is cached outside the repository, in ${ONDREL_MINGW_CACHE:-~/.cache/ondrel-mingw}/KEY,
# where KEY follows the source package versions, the compiler and this script: a later run with
# the same sources reuses it. zlib comes from Debian's libz-mingw-w64-dev.
set -euo pipefail
self="$(realpath "$0")"
repo="$(dirname "$self")/.."
repo="$(realpath "$repo")"
toolchain="$repo/cmake/mingw-w64-x86_64.cmake"
cache_root="${ONDREL_MINGW_CACHE:-$HOME/.cache/ondrel-mingw}"
jobs="${ONDREL_BUILD_JOBS:-$(nproc)}"
source_packages=(libogg libvorbis flac libpng1.6 libjpeg-turbo)

log() { echo "windows-libraries: $*" >&2; }

# apt-get source needs a deb-src entry, which a fresh Debian machine often lacks.
ensure_deb_src() {
    if apt-get source --print-uris -qq "${source_packages[0]}" >/dev/null 2>&1; then
        return
    fi
    log "adding deb-src entries for Debian's source packages"
    . /etc/os-release
    local SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO tee /etc/apt/sources.list.d/ondrel-deb-src.sources >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $VERSION_CODENAME $VERSION_CODENAME-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $VERSION_CODENAME-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    $SUDO apt-get update -qq
}

# Downloads the newest version of a source package that the mirror really serves (a security
# update can be listed before its files arrive).
fetch_source() {
    local package="$1" version
    for version in $(apt-cache showsrc "$package" | awk -v p="$package" '/^Package: /{name=$2} /^Version: /{if (name==p) print $2}' | sort -rVu); do
        if apt-get source -qq --download-only "$package=$version" >/dev/null 2>&1; then
            return
        fi
        log "$package $version cannot be downloaded; trying an older version"
    done
    log "no version of $package can be downloaded"
    return 1
}

cmake_library() {
    local source_dir="$1" build_dir="$2"
    shift 2
    cmake -S "$source_dir" -B "$build_dir" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DONDREL_WINDOWS_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@" >&2
    cmake --build "$build_dir" -j "$jobs" >&2
    cmake --install "$build_dir" >&2
}

ensure_deb_src
downloads="$(mktemp -d)"
trap 'rm -rf "$downloads"' EXIT
cd "$downloads"
for package in "${source_packages[@]}"; do
    fetch_source "$package"
done

key="$( { ls ./*.dsc
          dpkg-query -W -f='${Version}\n' googletest
          x86_64-w64-mingw32-g++-posix --version | head -1
          cat "$self" "$toolchain"; } | sha256sum | cut -c1-16)"
prefix="$cache_root/$key"
if [ -f "$prefix/.complete" ]; then
    log "using the cached prefix $prefix"
    echo "$prefix"
    exit 0
fi

log "building the Windows libraries into $prefix"
rm -rf "$prefix"
mkdir -p "$prefix"
for dsc in ./*.dsc; do
    dpkg-source -x "$dsc" >/dev/null
done
src() { find "$downloads" -maxdepth 1 -type d -name "$1-*" | head -1; }

cmake_library "$(src libogg)" build-ogg -DINSTALL_DOCS=OFF
cmake_library "$(src libvorbis)" build-vorbis
# JUCE reads native FLAC only; the stack protector would need libssp on Windows.
cmake_library "$(src flac)" build-flac -DWITH_OGG=OFF -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_STACK_PROTECTOR=OFF
cmake_library "$(src libpng1.6)" build-png -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=OFF
# No SIMD: it needs an assembler the build does not otherwise use, and speed is not the point here.
cmake_library "$(src libjpeg-turbo)" build-jpeg -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
# JUCE's JPEG reader includes libjpeg's internal header, which libjpeg-turbo does not install.
cp "$(src libjpeg-turbo)/jpegint.h" "$prefix/include/"
# JUCE includes jpeglib.h inside a namespace of its own, after windows.h, and takes `boolean`
# from that namespace; the Windows jconfig.h leaves its typedef out once windows.h has made the
# same one, so it is made unconditional (both are unsigned char).
sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1 /* always, for JUCE: see windows-libraries.sh */|' "$prefix/include/jconfig.h"
cmake_library /usr/src/googletest build-googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON

touch "$prefix/.complete"
log "done"
echo "$prefix"
