#!/usr/bin/env bash
# CTest's launcher for the Windows programs: runs one under Wine. Its output goes through a file,
# so that no Wine process left behind (a new explorer.exe, the server) can hold CTest's pipe open.
#
# Under heavy load Wine now and then fails to start a program at all: it ends within a fraction
# of a second, with no line written, although the test programs write their first line before
# anything else runs. Such a launch is reported with its exit status and made once more; a program
# that started and failed is never run again.
set -uo pipefail

output="$(mktemp)"
trap 'rm -f "$output"' EXIT

run_once() {
    wine "$@" >"$output" 2>&1 </dev/null
}

run_once "$@"
status=$?
if [ "$status" -ne 0 ] && [ ! -s "$output" ]; then
    printf 'wine-run-test: Wine did not start %s (exit status %d, no output); starting it again\n' \
        "$(basename "$1")" "$status"
    run_once "$@"
    status=$?
fi
cat "$output"
exit "$status"
