#!/usr/bin/env bash
# Measures, in one run, the time from process start to the first frame of
#   - PEMU_Retail.exe under Wine with the stand-in engine (its first frame: the engine's
#     next-frame callback, which shows the window), and
#   - the Linux host build-release/PEMU_Retail with the real app library (its first frame: the
#     first flush of the window's pixels to the X server),
# alternating, with a warm Wine server, and prints the medians and their ratio.
# Needs: build-release (cmake --build build-release --target PEMU_Retail) and the cross-build of
# scripts/test-windows-host.sh. Usage: measure-host-start.sh [runs] (default 15)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-15}
linux_host="$root/build-release/PEMU_Retail"
stage="$root/build-tests/winhost/build/stage"
[ -x "$linux_host" ] && [ -f "$root/build-release/data/app.so" ] || { echo "build build-release first" >&2; exit 1; }
[ -f "$stage/PEMU_Retail.exe" ] || { echo "run scripts/test-windows-host.sh first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gcc -O2 -shared -fPIC -o "$work/first_frame_probe.so" "$root/tests/winhost/measure/first_frame_probe.c" -ldl

export WINEPREFIX="$root/build-tests/winhost/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" PEMU_SERVER_URL="http://127.0.0.1:9"
export STAGE="$stage" LINUX_HOST="$linux_host" WORK="$work" RUNS="$runs"
echo "load before: $(uptime)"
xvfb-run -a -s "-screen 0 2560x1600x24" bash -c '
  set -euo pipefail
  wineserver -p  # one Wine server for all runs, as on a machine where Wine already runs
  cd "$STAGE"
  wine_once() {
    rm -f "$WORK/standin.log"
    local start=$(date +%s%N)
    PEMU_STANDIN_LOG="$WORK/standin.log" PEMU_STANDIN_CLOSE_AFTER_FRAME=1 wine PEMU_Retail.exe 2>/dev/null
    local filetime=$(grep -o "^frame .*filetime=[0-9]*" "$WORK/standin.log" | sed "s/.*filetime=//")
    # 100 ns ticks since 1601 to ns since 1970
    echo $(( (filetime - 116444736000000000) * 100 - start ))
  }
  linux_once() {
    rm -f "$WORK/frame"
    local start=$(date +%s%N)
    PEMU_FIRST_FRAME_FILE="$WORK/frame" LD_PRELOAD="$WORK/first_frame_probe.so" "$LINUX_HOST" >/dev/null 2>&1 || true
    echo $(( $(cat "$WORK/frame") - start ))
  }
  wine_once >/dev/null; linux_once >/dev/null  # warm-up: caches and the Wine prefix
  for i in $(seq "$RUNS"); do
    echo "wine $(wine_once)" >>"$WORK/times"
    echo "linux $(linux_once)" >>"$WORK/times"
  done
  wineserver -k
'
echo "load after:  $(uptime)"
median() { grep "^$1 " "$work/times" | awk "{print \$2}" | sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : int((a[NR/2]+a[NR/2+1])/2)}'; }
wine_ns=$(median wine)
linux_ns=$(median linux)
echo "runs: $runs each, alternating"
echo "Windows host under Wine, start to first frame (median): $((wine_ns / 1000000)) ms"
echo "Linux host, start to first frame (median):              $((linux_ns / 1000000)) ms"
awk -v w="$wine_ns" -v l="$linux_ns" 'BEGIN {printf "ratio Wine / Linux: %.2f\n", w / l}'
