#!/usr/bin/env bash
# Installs what is missing, builds a release, starts the stand-in retail server with demo data
# and opens the app against it. The server stops when the app closes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build=${PEMU_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPEMU_BUILD_TESTS=ON -DPEMU_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)" --target PEMU_Retail pemu_devserver_app
port_file=$(mktemp)
"$build/pemu_devserver" --port 0 --port-file "$port_file" --products "${PEMU_DEMO_PRODUCTS:-400}" &
server=$!
trap 'kill $server 2>/dev/null || true; rm -f "$port_file"' EXIT
for _ in $(seq 100); do [ -s "$port_file" ] && break; sleep 0.1; done
export PEMU_SERVER_URL="http://127.0.0.1:$(cat "$port_file")"
echo "Stand-in retail server at $PEMU_SERVER_URL (demo sign-in: see README)"
"$build/PEMU_Retail" "$@"
