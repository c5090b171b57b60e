#!/usr/bin/env bash
# Cross-builds Ondrel for 64-bit Windows with Debian's mingw-w64 and runs the tests under Wine:
# the VST3 plug-in, the test program and the render tool, in build-windows. This build covers
# the Windows code paths in CI; it is not the release toolchain.
# Usage: bash scripts/windows.sh [build folder]   (default: build-windows)
# ONDREL_BUILD_JOBS (default: all cores) sets how many compile jobs and test processes run at once.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh windows

build_dir="${1:-build-windows}"
jobs="${ONDREL_BUILD_JOBS:-$(nproc)}"

# The static Windows libraries, built once from Debian's sources and cached outside the repository.
prefix="$(bash scripts/windows-libraries.sh | tail -1)"

# Optimised at -O1, without debug information: this build is for the Windows code paths, and GCC
# compiles it about a third faster than at JUCE's -O3 while the tests still run quickly.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DONDREL_WINDOWS_PREFIX="$prefix"
# The test program brings the render tool and the VST3 with it; the sound engine's tests are a
# program of their own.
cmake --build "$build_dir" -j "$jobs" --target ondrel-tests ondrel-dsp-tests

# The module exports the VST3 entry points and imports nothing but Windows' own DLLs.
module="$build_dir/formats/Ondrel_artefacts/RelWithDebInfo/VST3/Ondrel.vst3/Contents/x86_64-win/Ondrel.vst3"
module_info="$(x86_64-w64-mingw32-objdump -p "$module")"
for entry in GetPluginFactory InitDll ExitDll; do
    if ! grep -Eq "^[[:space:]]+\[ *[0-9]+\] $entry\$" <<<"$module_info"; then
        echo "windows: $module does not export $entry" >&2
        exit 1
    fi
done
if grep -Ei 'DLL Name: (libstdc|libgcc|libwinpthread|zlib|libpng|libjpeg|libFLAC|libogg|libvorbis|libexpat)' <<<"$module_info"; then
    echo "windows: $module needs DLLs that Windows does not have" >&2
    exit 1
fi

# Every test runs as a Windows program under Wine, in a fresh Wine prefix of its own.
# Its display numbers start at 200, clear of the other xvfb-run -a runs that CI starts beside it
# (they start at 99): two that pick the same free number at once would fail.
xvfb-run -a -n 200 -s "-screen 0 1280x1024x24" bash scripts/wine-ctest.sh "$build_dir" -j "$jobs"
