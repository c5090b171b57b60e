#!/usr/bin/env bash
# Builds the static 64-bit Windows libraries that the Windows build links (ogg, vorbis, FLAC,
# png, jpeg, expat, GoogleTest) from Debian's own source packages with the mingw-w64 cross
# compiler, and prints the prefix folder they are installed in (the last line of its output).
#
# The prefix is cached outside the repository, in ${ONDREL_MINGW_CACHE:-~/.cache/ondrel-mingw}/KEY,
# where KEY follows the source package versions, the compiler and this script: a later run with
# the same sources reuses it. zlib comes from Debian's libz-mingw-w64-dev.
#
# apt-get source needs deb-src entries; when the machine has none, they are derived from its own
# deb entries (same URIs, suites and keyring), so the script works behind whatever mirror the
# machine uses. `windows-libraries.sh --print-deb-src` prints them without writing anything;
# ONDREL_APT_ETC (default /etc/apt) names the folder whose sources are read.
set -euo pipefail
self="$(realpath "$0")"
repo="$(dirname "$self")/.."
repo="$(realpath "$repo")"
toolchain="$repo/cmake/mingw-w64-x86_64.cmake"
cache_root="${ONDREL_MINGW_CACHE:-$HOME/.cache/ondrel-mingw}"
jobs="${ONDREL_BUILD_JOBS:-$(nproc)}"
source_packages=(libogg libvorbis flac libpng1.6 libjpeg-turbo expat)
apt_etc="${ONDREL_APT_ETC:-/etc/apt}"

log() { echo "windows-libraries: $*" >&2; }

# The deb-src entries for the Debian archive that the machine's deb entries name: both the
# one-line lists (sources.list, sources.list.d/*.list) and the deb822 files
# (sources.list.d/*.sources, Enabled: no left out), as deb822 stanzas with the same URIs, suites
# and Signed-By keyring (a path or a key written inline). Only Debian's own suites (the release's
# codename or a suite name, with -updates, -security and the like) and its main component: a
# third-party repository usually serves no sources, and apt-get update would fail on it.
derive_deb_src() {
    local codename
    codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
    local lists=() deb822=() file
    for file in "$apt_etc/sources.list" "$apt_etc"/sources.list.d/*.list; do
        [ -f "$file" ] && lists+=("$file")
    done
    for file in "$apt_etc"/sources.list.d/*.sources; do
        [ -f "$file" ] && deb822+=("$file")
    done

    local awk_common='
        function debian_suites(list,    n, i, parts, kept) {
            n = split(list, parts, /[ \t]+/)
            kept = ""
            for (i = 1; i <= n; i++)
                if (parts[i] ~ ("^(" codename "|stable|oldstable|oldoldstable|testing|unstable|sid)([-/][A-Za-z0-9.+_-]+)?$"))
                    kept = kept (kept == "" ? "" : " ") parts[i]
            return kept
        }
        function has_main(list,    n, i, parts) {
            n = split(list, parts, /[ \t]+/)
            for (i = 1; i <= n; i++)
                if (parts[i] == "main")
                    return 1
            return 0
        }
        function emit(uris, suites, signed_by, trusted) {
            suites = debian_suites(suites)
            if (uris == "" || suites == "")
                return
            printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\n", uris, suites
            if (signed_by != "")
                printf "Signed-By:%s\n", signed_by
            if (trusted != "")
                printf "Trusted: %s\n", trusted
            printf "\n"
        }'

    if [ ${#lists[@]} -gt 0 ]; then
        awk -v codename="$codename" "$awk_common"'
            /^[ \t]*deb[ \t]/ {
                line = $0
                sub(/#.*/, "", line)
                sub(/^[ \t]*deb[ \t]+/, "", line)
                signed_by = ""; trusted = ""
                if (line ~ /^\[/) {
                    options = substr(line, 2, index(line, "]") - 2)
                    line = substr(line, index(line, "]") + 1)
                    n = split(options, option, /[ \t]+/)
                    for (i = 1; i <= n; i++) {
                        if (option[i] ~ /^signed-by=/) signed_by = " " substr(option[i], 11)
                        if (option[i] ~ /^trusted=/) trusted = substr(option[i], 9)
                    }
                }
                n = split(line, field, /[ \t]+/)
                first = (field[1] == "") ? 2 : 1
                components = ""
                for (i = first + 2; i <= n; i++) components = components " " field[i]
                if (has_main(components))
                    emit(field[first], field[first + 1], signed_by, trusted)
            }' "${lists[@]}"
    fi

    if [ ${#deb822[@]} -gt 0 ]; then
        awk -v codename="$codename" "$awk_common"'
            function finish() {
                if (types ~ /(^|[ \t])deb([ \t]|$)/ && tolower(enabled) != "no" && has_main(components))
                    emit(uris, suites, signed_by, trusted)
                types = uris = suites = components = signed_by = trusted = enabled = key = ""
            }
            FNR == 1 { finish() }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { finish(); next }
            /^[ \t]/ {
                # A continuation line: only the keyring (an inline key) is kept whole.
                if (key == "signed-by") signed_by = signed_by "\n" $0
                else if (key == "uris") uris = uris " " $1
                else if (key == "suites") suites = suites " " $1
                else if (key == "components") components = components " " $1
                next
            }
            {
                key = tolower(substr($0, 1, index($0, ":") - 1))
                value = substr($0, index($0, ":") + 1)
                trimmed = value
                gsub(/^[ \t]+|[ \t]+$/, "", trimmed)
                if (key == "types") types = trimmed
                else if (key == "uris") uris = trimmed
                else if (key == "suites") suites = trimmed
                else if (key == "components") components = trimmed
                else if (key == "signed-by") signed_by = value
                else if (key == "trusted") trusted = trimmed
                else if (key == "enabled") enabled = trimmed
            }
            END { finish() }' "${deb822[@]}"
    fi
}

# apt-get source needs a deb-src entry, which a fresh Debian machine often lacks.
ensure_deb_src() {
    if apt-get source --print-uris -qq "${source_packages[0]}" >/dev/null 2>&1; then
        return
    fi
    local entries
    entries="$(derive_deb_src)"
    if [ -z "$entries" ]; then
        log "the machine's APT sources name no Debian archive to take deb-src entries from"
        return 1
    fi
    log "adding deb-src entries derived from the machine's deb entries"
    local SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    printf '%s\n' "$entries" | $SUDO tee "$apt_etc/sources.list.d/ondrel-deb-src.sources" >/dev/null
    # A repository that serves no sources makes apt-get update fail; what counts is that the
    # sources can now be found.
    $SUDO apt-get update -qq || log "apt-get update reported errors"
    if ! apt-get source --print-uris -qq "${source_packages[0]}" >/dev/null 2>&1; then
        log "apt-get source still finds no ${source_packages[0]}"
        return 1
    fi
}

if [ "${1:-}" = "--print-deb-src" ]; then
    derive_deb_src
    exit 0
fi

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
# Outside XML is read by expat alone; the build links it statically (XML_STATIC). The orig
# tarball holds the library in a folder of its own. Without DTD support: the plug-in stops at
# any document type before a DTD is read, and Debian's security patches test `XML_DTD == 1`,
# which expat's CMake configuration defines without a value.
cmake_library "$(src expat)/expat" build-expat -DEXPAT_SHARED_LIBS=OFF -DEXPAT_DTD=OFF \
    -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF \
    -DEXPAT_BUILD_FUZZERS=OFF -DEXPAT_BUILD_PKGCONFIG=ON
cmake_library /usr/src/googletest build-googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON

touch "$prefix/.complete"
log "done"
echo "$prefix"
