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

cd "$build_dir"
ctest --output-on-failure "$@"
