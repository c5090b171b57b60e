#!/usr/bin/env bash
# Builds everything (plug-in, render tool, tests, benchmarks) and runs every test.
# Usage: bash scripts/test.sh [build folder]   (default: build)
# ONDREL_BUILD_JOBS (default: all cores) sets how many compile jobs and test processes run at once.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build_dir="${1:-build}"
jobs="${ONDREL_BUILD_JOBS:-$(nproc)}"

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" -j "$jobs"

# Editor and clipboard tests need a display; Xvfb gives one on a headless machine.
cd "$build_dir"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs"
