#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the demo need.
# Does nothing when they are all present already.
# Usage: bash scripts/install-deps.sh [windows]   (windows: also the cross build for Windows and Wine)
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache
  juce-modules-source
  dpf-source zam-plugins
  libcurl4-openssl-dev libexpat1-dev libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
  libasound2-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libfreetype-dev
  libfontconfig1-dev libgl-dev libwebkit2gtk-4.0-dev libgtk-3-dev
  libgtest-dev googletest libbenchmark-dev
  xvfb xauth espeak-ng sox flac vorbis-tools fonts-open-sans
)
if [ "${1:-}" = windows ]; then
  packages+=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev
    ninja-build wine wine64
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
