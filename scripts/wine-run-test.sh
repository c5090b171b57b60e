#!/usr/bin/env bash
# CTest's launcher for the Windows programs: runs one under Wine, in the prefix that
# scripts/wine-ctest.sh has set up. Its output goes through a file, so that no Wine process left
# behind (a new explorer.exe, the server) can hold CTest's pipe open.
#
# The exit status is the one Windows gives the program, which report-exit.exe writes down: once
# a Wine process has ended, Wine's server kills its Unix process if it has not left within a
# second, and on a loaded machine that turns a passed test into a killed one.
#
# Under heavy load Wine now and then fails to start a program at all: it ends within a fraction
# of a second, with no line written, although the test programs write their first line before
# anything else runs, or report-exit.exe's CreateProcess fails (seen: error 1359, an internal
# error). Such a launch is reported with its exit status and made once more; a program that
# started and failed is never run again.
#
# What the launcher had to step in for is also written to wine-run-test.log in the prefix, which
# scripts/wine-ctest.sh shows at the end of the run (CTest shows a passed test's output nowhere).
set -uo pipefail

report_exit="${WINEPREFIX:-}/report-exit.exe"
if [ -z "${WINEPREFIX:-}" ] || [ ! -e "$report_exit" ]; then
    echo "wine-run-test: no prefix set up; run the Windows tests through scripts/wine-ctest.sh" >&2
    exit 1
fi

program="$(realpath "$1")"
shift
name="$(basename "$program")"
output="$(mktemp)"
status_file="$(mktemp)"
trap 'rm -f "$output" "$status_file"' EXIT

# The Z: drive of a Wine prefix is the Unix root.
windows_path() {
    printf 'Z:%s' "${1//\//\\}"
}

note() {
    printf 'wine-run-test: %s\n' "$1" | tee -a "$WINEPREFIX/wine-run-test.log"
}

# Sets wine_status (the Unix side's) and windows_code (empty when the program never started).
run_once() {
    : >"$status_file"
    wine "$report_exit" "$(windows_path "$status_file")" "$(windows_path "$program")" "$@" \
        >"$output" 2>&1 </dev/null
    wine_status=$?
    windows_code="$(tr -dc '0-9' <"$status_file")"
}

started_nothing() {
    { [ ! -s "$output" ] && [ "${windows_code:-1}" != 0 ]; } \
        || { [ -z "$windows_code" ] && grep -q '^report-exit.exe: could not start' "$output"; }
}

run_once "$@"
if started_nothing; then
    said="$(head -c 200 "$output" | tr -d '\r\n')"
    note "Wine did not start $name (exit status $wine_status, ${said:-no output}); starting it again"
    run_once "$@"
fi
cat "$output"

if [ -z "$windows_code" ]; then
    exit $((wine_status == 0 ? 1 : wine_status))
fi
# Wine's own mapping: the low byte, or 1 for a failure whose low byte is 0.
unix_status=$((windows_code % 256 == 0 && windows_code != 0 ? 1 : windows_code % 256))
if [ "$wine_status" -ne "$unix_status" ]; then
    note "$name ended with Windows exit code $windows_code; Wine's server ended its Unix side with status $wine_status"
fi
[ "$windows_code" -lt 256 ] || printf 'wine-run-test: %s ended with Windows exit code 0x%08X\n' "$name" "$windows_code"
exit "$unix_status"
