#!/usr/bin/env bash
# Builds the tests with a sanitizer and runs them.
# Usage: bash scripts/sanitize.sh thread|address [gtest filter [test set]]
#   thread   ThreadSanitizer              (build folder build-tsan)
#   address  AddressSanitizer + UBSan     (build folder build-asan)
#   test set all (default), or threads: the test programs are built from the files of the suites
#            where threads meet only (ONDREL_THREAD_TEST_SOURCES in tests/CMakeLists.txt)
set -euo pipefail
cd "$(dirname "$0")/.."

kind="${1:?usage: sanitize.sh thread|address [gtest filter [test set]]}"
filter="${2:-*}"
test_set="${3:-all}"
# Each kind takes its displays from a range of its own, so runs side by side (as in CI) never
# start two servers on one free number at once.
case "$kind" in
    thread)  build_dir=build-tsan; first_display=150 ;;
    address) build_dir=build-asan; first_display=120 ;;
    *) echo "unknown sanitizer: $kind" >&2; exit 2 ;;
esac

bash scripts/install-deps.sh
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDREL_SANITIZER="$kind" \
    -DONDREL_TEST_SET="$test_set"
cmake --build "$build_dir" -j "$(nproc)" --target ondrel-tests ondrel-dsp-tests
tests_program="$build_dir/tests/ondrel-tests"
dsp_tests_program="$build_dir/tests/ondrel-dsp-tests"

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Every pattern of the filter must match a test of this tree: a suite renamed, or built from a
# file the test set leaves out, fails the run instead of dropping out of it.
list_tests() {
    awk '/^[^ ]/ {suite = $1} /^  / {print suite $1}'
}
tests="$(xvfb-run -a -n "$first_display" "$tests_program" --gtest_list_tests | list_tests)
$("$dsp_tests_program" --gtest_list_tests | list_tests)"
IFS=: read -ra patterns <<<"${filter%%-*}"
for pattern in "${patterns[@]}"; do
    matched=0
    while read -r name; do
        # shellcheck disable=SC2053 # the pattern is a glob, as GoogleTest's
        if [[ "$name" == $pattern ]]; then
            matched=1
            break
        fi
    done <<<"$tests"
    if [ "$matched" -eq 0 ]; then
        echo "sanitize: the filter pattern '$pattern' matches no test in $build_dir (test set $test_set)" >&2
        exit 1
    fi
done

# The end-to-end tests load the plug-in into a separate host process, and the golden renders
# compare the optimised build's sound; both run in the normal build.
# Sanitized tests run several times slower, so each program's suite is split into one shard per
# core; each shard is its own process, and each of the main program's has its own display and
# temporary home. The sound engine's program needs no display.
shards="$(nproc)"
pids=()
for ((shard = 0; shard < shards; ++shard)); do
    GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$shard" \
        env -u DISPLAY "$dsp_tests_program" --gtest_brief=1 --gtest_filter="$filter" &
    pids+=("$!")
    GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$shard" \
        xvfb-run -a -n "$first_display" "$tests_program" --gtest_brief=1 \
            --gtest_filter="$filter-RenderTool*:GoldenRender*" &
    pids+=("$!")
    sleep 1 # xvfb-run -a picks a free display; started together, two could pick the same one
done
failed=0
for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
done
exit "$failed"
