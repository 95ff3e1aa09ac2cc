#!/usr/bin/env bash
# Cross-builds the Windows host PEMU_Retail.exe with its stand-in engine and tests, and runs the
# tests under Wine on a virtual display. Usage: test-windows-host.sh [build folder]
# (default build-tests/winhost). The Wine prefix lives in the build folder and is made once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=$(mkdir -p "${1:-$root/build-tests/winhost}" && cd "${1:-$root/build-tests/winhost}" && pwd)

"$root/scripts/install-windows-host-deps.sh" || echo "windows host: installing mingw-w64 or Wine failed" >&2

cmake -S "$root/src/host/windows" -B "$folder/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/src/host/windows/mingw-w64-x86_64.cmake" -DPEMU_WINHOST_TESTS=ON >/dev/null
cmake --build "$folder/build" --parallel "$(nproc)"

if ! command -v wine >/dev/null 2>&1; then
  echo "SKIPPED: Windows host tests not run: wine is not installed (scripts/install-windows-host-deps.sh installs it)"
  exit 0
fi
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIPPED: Windows host tests not run: xvfb-run is not installed"
  exit 0
fi

export WINEPREFIX="$folder/wineprefix"
export WINEDEBUG=-all
# No Mono or Gecko prompts; the stand-in dwmapi.dll beside the program records the title-bar calls.
export WINEDLLOVERRIDES="mscoree,mshtml=;dwmapi=n,b"
unset DISPLAY
cd "$folder/build"
# One display and one Wine server for everything; the prefix is made on first use only. The
# screen is larger than the biggest window the tests open (1920 x 1080 at 144 DPI).
xvfb-run -a -s "-screen 0 2560x1600x24" bash -c '
  [ -f "$WINEPREFIX/system.reg" ] || wineboot -i
  status=0
  wine winplatform_tests.exe | tee winplatform.out || status=1
  (cd stage && wine win32window_tests.exe) | tee win32window.out || status=1
  # Wine writes its traces to its standard error: one test reads them there.
  export WINHOST_WINE_STDERR="Z:${PWD//\//\\}\\wine-stderr.log"
  wine winhost_tests.exe 2>wine-stderr.log | tee winhost.out || status=1
  wineserver -k || true
  exit $status' 2>&1 | grep -v -e "wine32 is missing" -e "multiarch needs" -e "dpkg --add-architecture" -e "apt-get install wine32" || true
status=0
passed=0
failed=0
for suite in winplatform win32window winhost; do
  line=$(tr -d '\r' <"$suite.out" | grep -E "^$suite: [0-9]+ passed, [0-9]+ failed$" || true)
  if [ -z "$line" ]; then
    echo "windows host: $suite did not finish" >&2
    status=1
    continue
  fi
  passed=$((passed + $(echo "$line" | sed -E 's/.* ([0-9]+) passed.*/\1/')))
  failed=$((failed + $(echo "$line" | sed -E 's/.* ([0-9]+) failed/\1/')))
done
echo "windows host: $passed passed, $failed failed"
[ "$status" -eq 0 ] && [ "$failed" -eq 0 ]
