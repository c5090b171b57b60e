#!/usr/bin/env bash
# Builds Ondrel in Release, installs the VST3 bundle into ~/.vst3 and the CLAP plug-in into
# ~/.clap, makes a short spoken demo file and renders it through the installed VST3 with
# ondrel-render (default parameters).
#
# ONDREL_BUILD_DIR (default build-release) and ONDREL_BUILD_JOBS (default: all cores) change
# where and how wide the build runs.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

build_dir="${ONDREL_BUILD_DIR:-build-release}"
jobs="${ONDREL_BUILD_JOBS:-$(nproc)}"
demo_dir="$root/demo"
installed_bundle="$HOME/.vst3/Ondrel.vst3"
installed_clap="$HOME/.clap/Ondrel.clap"
demo_in="$demo_dir/ondrel-demo-in.wav"
demo_out="$demo_dir/ondrel-demo-out.wav"

echo "== Dependencies"
scripts/install-deps.sh

echo "== Release build in $build_dir"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DONDREL_BUILD_TESTS=OFF
cmake --build "$build_dir" --target Ondrel_VST3 Ondrel_CLAP ondrel-render -j"$jobs"

built_bundle="$build_dir/formats/Ondrel_artefacts/Release/VST3/Ondrel.vst3"
if [ ! -d "$built_bundle" ]; then
  built_bundle="$(find "$build_dir" -type d -name Ondrel.vst3 -path '*VST3*' | head -n 1)"
fi
if [ -z "$built_bundle" ] || [ ! -d "$built_bundle" ]; then
  echo "demo: the build produced no Ondrel.vst3 bundle" >&2
  exit 1
fi

echo "== Installing $built_bundle into $HOME/.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$installed_bundle"
cp -R "$built_bundle" "$installed_bundle"

built_clap="$build_dir/formats/Ondrel_artefacts/Release/CLAP/Ondrel.clap"
if [ ! -f "$built_clap" ]; then
  echo "demo: the build produced no Ondrel.clap" >&2
  exit 1
fi

echo "== Installing $built_clap into $HOME/.clap"
mkdir -p "$HOME/.clap"
# A new file rather than an overwrite, so a host that has the old one loaded keeps its copy.
cp "$built_clap" "$installed_clap.new"
mv -f "$installed_clap.new" "$installed_clap"

echo "== Making the demo input"
mkdir -p "$demo_dir"
speech="$(mktemp --suffix=.wav "$demo_dir/speech.XXXXXX")"
trap 'rm -f "$speech"' EXIT
espeak-ng -s 150 -w "$speech" \
  "This is Ondrel. A voice, recorded on a spool of steel wire, and played back years later."
sox "$speech" -r 48000 -c 2 -b 24 "$demo_in" pad 0.25 0.25

echo "== Rendering through the installed plug-in"
# A second of tail lets the echo ring out after the speech.
"$build_dir/tools/ondrel-render" --plugin "$installed_bundle" --tail 1 "$demo_in" "$demo_out"

echo
echo "Demo input:  $demo_in"
echo "Demo result: $demo_out"
echo "Installed:   $installed_bundle and $installed_clap"
