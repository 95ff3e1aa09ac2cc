#!/usr/bin/env bash
# Installs, besides the rest, the Debian packages that cross-build the Windows host (mingw-w64)
# and run its tests (Wine).
exec "$(dirname "$0")/install-deps.sh" g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev wine64 wine
