#!/usr/bin/env bash
# Builds the 64-bit Windows host PEMU_Retail.exe with Debian's mingw-w64 toolchain and leaves it
# with its "data" folder in <folder>/PEMU_Retail (default build-windows-host).
# Usage: build-windows-host.sh [--stand-ins] [folder]
#   --stand-ins  also puts the test stand-ins of the engine and of the four plug-in libraries and
#                empty data/app.so and data/icudtl.dat beside it, so that it starts under Wine.
# Not built here: the Windows application library data/app.so (this machine has no Windows build
# of the UI toolkit), the ICU data, the engine's embedding library and the plug-in libraries.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
stand_ins=OFF
if [ "${1:-}" = "--stand-ins" ]; then
  stand_ins=ON
  shift
fi
folder=$(mkdir -p "${1:-$root/build-windows-host}" && cd "${1:-$root/build-windows-host}" && pwd)

"$root/scripts/install-windows-host-deps.sh"
cmake -S "$root/src/host/windows" -B "$folder/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/src/host/windows/mingw-w64-x86_64.cmake" -DPEMU_WINHOST_TESTS=$stand_ins >/dev/null
cmake --build "$folder/build" --parallel "$(nproc)"

layout="$folder/PEMU_Retail"
rm -rf "$layout"
cp -r "$folder/build/PEMU_Retail" "$layout"
if [ "$stand_ins" = ON ]; then
  cp "$folder/build/stage/"*.dll "$layout/"
  rm -f "$layout/dwmapi.dll"  # the title-bar recorder is for the tests only
  touch "$layout/data/app.so" "$layout/data/icudtl.dat"
fi
echo "Windows host: $layout"
(cd "$layout" && find . -type f | sort | sed 's/^\.\//  /')
[ "$stand_ins" = ON ] || echo "Not built here: data/app.so, data/icudtl.dat, tavrin_windows.dll and the four plug-in libraries."
