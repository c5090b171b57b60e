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
# Sanitized tests run several times slower, so each program's suite is split into shards, each
# its own process; each of the main program's has its own display and temporary home. The sound
# engine's program needs no display. The number of shards is fixed, so that every machine puts
# the same tests together in one process and gives the same verdict whatever its core count.
# Each program runs as many of its shards at once as there are cores, as when there was one
# shard per core.
shards=8
slots="$(nproc)"

run_shard() {
    local program="$1" shard="$2"
    if [ "$program" = dsp ]; then
        GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$shard" \
            env -u DISPLAY "$dsp_tests_program" --gtest_brief=1 --gtest_filter="$filter"
    else
        GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$shard" \
            xvfb-run -a -n "$first_display" "$tests_program" --gtest_brief=1 \
                --gtest_filter="$filter-RenderTool*:GoldenRender*"
    fi
}

# Runs every shard of one program, at most `slots` at once; fails when one of them failed.
run_shards() {
    local program="$1" running=0 failed=0
    for ((shard = 0; shard < shards; ++shard)); do
        if [ "$running" -ge "$slots" ]; then
            wait -n || failed=1
            running=$((running - 1))
        fi
        run_shard "$program" "$shard" &
        running=$((running + 1))
        # xvfb-run -a picks a free display; started together, two could pick the same one.
        [ "$program" = dsp ] || sleep 1
    done
    while [ "$running" -gt 0 ]; do
        wait -n || failed=1
        running=$((running - 1))
    done
    if [ "$failed" -ne 0 ]; then
        echo "sanitize: a shard of $program failed (run it again with GTEST_TOTAL_SHARDS=$shards and its GTEST_SHARD_INDEX)" >&2
    fi
    return "$failed"
}

# Each program's shards in a subshell of their own, whose waits see only its own shards.
run_shards dsp &
dsp_shards="$!"
run_shards main &
main_shards="$!"
failed=0
wait "$dsp_shards" || failed=1
wait "$main_shards" || failed=1
exit "$failed"
