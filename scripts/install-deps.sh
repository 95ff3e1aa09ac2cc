#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need; does nothing when all
# are present. Run as root or with sudo available.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config ccache lld
  qt6-base-dev qt6-pdf-dev libqt6pdf6 qt6-qpa-plugins qcoro-qt6-dev
  nlohmann-json3-dev libcpp-httplib-dev libssl-dev libsecret-1-dev libpam0g-dev
  libgl-dev libglx-dev libxkbcommon-dev libbenchmark-dev
  fonts-noto-core xvfb xauth poppler-utils dbus-daemon
  at-spi2-core python3-pyatspi xdotool
)
# Callers may ask for more (scripts/install-windows-host-deps.sh).
packages+=("$@")
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
