#!/usr/bin/env bash
# Builds the tests with a sanitizer and runs them.
# Usage: bash scripts/sanitize.sh thread|address [gtest filter]
#   thread   ThreadSanitizer              (build folder build-tsan)
#   address  AddressSanitizer + UBSan     (build folder build-asan)
set -euo pipefail
cd "$(dirname "$0")/.."

kind="${1:?usage: sanitize.sh thread|address [gtest filter]}"
filter="${2:-*}"
case "$kind" in
    thread)  build_dir=build-tsan ;;
    address) build_dir=build-asan ;;
    *) echo "unknown sanitizer: $kind" >&2; exit 2 ;;
esac

bash scripts/install-deps.sh
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDREL_SANITIZER="$kind"
cmake --build "$build_dir" -j "$(nproc)" --target ondrel-tests

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The end-to-end tests load the plug-in into a separate host process, and the golden renders
# compare the optimised build's sound; both run in the normal build.
# Sanitized tests run several times slower, so the suite is split into one shard per core; each
# shard is its own process with its own display and temporary home.
shards="$(nproc)"
pids=()
for ((shard = 0; shard < shards; ++shard)); do
    GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$shard" \
        xvfb-run -a "$build_dir/tests/ondrel-tests" --gtest_brief=1 \
            --gtest_filter="$filter-RenderTool*:GoldenRender*" &
    pids+=("$!")
    sleep 1 # xvfb-run -a picks a free display; started together, two could pick the same one
done
failed=0
for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
done
exit "$failed"
