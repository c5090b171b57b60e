#!/usr/bin/env bash
# Runs CTest in a Windows build folder with the tests under Wine, in a fresh Wine prefix that is
# removed afterwards. Needs an X display (scripts/windows.sh gives it one with xvfb-run): Wine
# fixes the display of a prefix when it first starts it, and without one JUCE gets no windows,
# not even its hidden message window.
# Usage: bash scripts/wine-ctest.sh BUILD_FOLDER [ctest options]
set -euo pipefail
build_dir="${1:?usage: wine-ctest.sh BUILD_FOLDER [ctest options]}"
shift

# In a new prefix the all-users Documents folder, where the tests write settings and presets,
# is a new temporary folder.
export WINEPREFIX
WINEPREFIX="$(mktemp -d)"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" # no offer to install Mono or Gecko
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT

# A server started here holds none of CTest's pipes; one started by the first test would keep
# that test's output open until the server ends.
wineserver -p </dev/null >/dev/null 2>&1
wine wineboot --init </dev/null >/dev/null 2>&1

# Wine closes the desktop a second after the last program that uses it has gone, and its
# explorer.exe goes with it. Each test would then start a new explorer.exe that inherits the
# test's output pipe and holds it open for about 20 s after the test has ended, with CTest
# waiting on it. A windowless program of ours holds the desktop for the whole run: its streams
# are closed so that it holds no pipe, the tests start only once it holds the desktop, and the
# wineserver -k above ends it.
script_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
x86_64-w64-mingw32-gcc -O1 -s -mwindows -o "$WINEPREFIX/hold-desktop.exe" "$script_dir/wine-hold-desktop.c"
# Every test program runs inside this one, which writes down the exit code Windows gives it
# (scripts/wine-run-test.sh).
x86_64-w64-mingw32-gcc -O1 -s -static -o "$WINEPREFIX/report-exit.exe" "$script_dir/wine-report-exit.c" -lshell32
wine "$WINEPREFIX/hold-desktop.exe" 'C:\desktop-held' </dev/null >/dev/null 2>&1 &
for _ in $(seq 600); do
    [ -e "$WINEPREFIX/drive_c/desktop-held" ] && break
    sleep 0.1
done
if [ ! -e "$WINEPREFIX/drive_c/desktop-held" ]; then
    echo "wine-ctest: the Wine desktop could not be held open" >&2
    exit 1
fi

# The prefix idles for longer than Wine takes to close an unused desktop before the tests
# start, so that a run shows at once when a test would stall on a new explorer.exe again.
sleep 10

cd "$build_dir"
status=0
ctest --output-on-failure "$@" || status=$?
if [ -s "$WINEPREFIX/wine-run-test.log" ]; then
    echo "wine-ctest: where the launcher stepped in:"
    cat "$WINEPREFIX/wine-run-test.log"
fi
exit "$status"
