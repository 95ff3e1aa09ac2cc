#!/usr/bin/env bash
# Runs a test program as a user with a screen reader would run the app: on a display of its own
# (Xvfb, the xcb platform), in a private D-Bus session with the accessibility bus up, and with a
# listener registered for focus events on that bus, as any screen reader is. While it listens,
# Qt's accessibility bridge takes every key the window system delivers and hands a copy back to
# the window after a round trip on the bus. Exits 77 (skipped) when a tool it needs is missing.
set -u
python=/usr/bin/python3
for tool in Xvfb dbus-run-session xdotool /usr/libexec/at-spi-bus-launcher "$python"; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
"$python" -c 'import pyatspi' 2>/dev/null || { echo "skipped: python3-pyatspi is not installed"; exit 77; }
if [[ -z ${PEMU_IN_SCREEN_READER_SESSION:-} ]]; then
  exec env PEMU_IN_SCREEN_READER_SESSION=1 dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
pids=()
finish() {
  kill "${pids[@]}" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp 5>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$work/display")"

/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
"$python" -c 'import pyatspi; pyatspi.Registry.getDesktop(0)' >/dev/null 2>&1
# The screen reader: registered for focus events until the session ends.
"$python" - >/dev/null 2>&1 <<'LISTENER' &
import pyatspi
pyatspi.Registry.registerEventListener(lambda event: None, "object:state-changed:focused")
pyatspi.Registry.start()
LISTENER
pids+=($!)
sleep 1

QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$@"
