#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UBSan, runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build=${PEMU_TEST_BUILD_DIR:-$root/build-tests}
# ccache (when installed) may reuse objects built with the precompiled headers only with these.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-include_file_ctime,include_file_mtime,pch_defines,time_macros}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPEMU_SANITIZE=ON -DPEMU_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)"
# The Windows host: cross-built and run under Wine; skipped with a printed reason without Wine.
"$root/scripts/test-windows-host.sh" "$build/winhost"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
