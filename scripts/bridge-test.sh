#!/usr/bin/env bash
# Walks every screen of the built program (build/src/Ordune/ordune, made by scripts/build.sh) through
# the desktop's accessibility bus, as a screen reader does: a private X display (Xvfb) with a window
# manager, a private session bus, the accessibility bus and its registry, and the program on the
# bundled library, each
# run in its own home and data folders so nothing of the user's own is read or written. Fails when
# the walk (tests/bridge/walk_screens.py) finds a fault or cannot reach the program.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
program=${ORDUNE_PROGRAM:-$root/build/src/Ordune/ordune}
if [ ! -x "$program" ]; then
  echo "bridge-test: $program is not built; run scripts/build.sh first." >&2
  exit 1
fi
for tool in xvfb-run dbus-run-session openbox /usr/libexec/at-spi-bus-launcher /usr/bin/python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "bridge-test: $tool is missing; run scripts/install-deps.sh." >&2
    exit 1
  fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{home,config,data,cache,runtime}
chmod 700 "$scratch/runtime"
# ORDUNE_QT6CT_CONF names a qt6ct.conf: the program then runs under the qt6ct platform theme with it.
theme=()
if [ -n "${ORDUNE_QT6CT_CONF:-}" ]; then
  mkdir -p "$scratch/config/qt6ct"
  cp "$ORDUNE_QT6CT_CONF" "$scratch/config/qt6ct/qt6ct.conf"
  theme=(QT_QPA_PLATFORMTHEME=qt6ct)
  echo "bridge-test: under the qt6ct platform theme, with $ORDUNE_QT6CT_CONF"
fi

# Everything below runs inside the private display and bus, and ends with them.
inner=$(cat <<'EOF'
set -euo pipefail
/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
# A window manager gives the window its frame and the keyboard, as on a desktop.
openbox --sm-disable >"$ORDUNE_SCRATCH/wm.log" 2>&1 &
manager=$!
/usr/bin/python3 "$ORDUNE_ROOT/tests/bridge/walk_screens.py" --wait-for-window-manager 60
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  kill "$manager" "$launcher" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
# The program registers with the accessibility bus once it answers on the session bus.
for _ in $(seq 1 100); do
  if dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; then
    break
  fi
  sleep 0.1
done
cd "$ORDUNE_ROOT"
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$ORDUNE_PROGRAM" \
  >"$ORDUNE_SCRATCH/program.log" 2>&1 &
app=$!
status=0
/usr/bin/python3 "$ORDUNE_ROOT/tests/bridge/walk_screens.py" --limit "${ORDUNE_BRIDGE_LIMIT:-600}" || status=$?
if [ "$status" -ne 0 ]; then
  for said in program wm; do
    if [ -s "$ORDUNE_SCRATCH/$said.log" ]; then
      echo "bridge-test: $said.log says:" >&2
      tail -n 20 "$ORDUNE_SCRATCH/$said.log" >&2
    fi
  done
fi
exit "$status"
EOF
)

env -i PATH="$PATH" LANG=C.UTF-8 HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" \
  XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" \
  ORDUNE_ROOT="$root" ORDUNE_PROGRAM="$program" ORDUNE_SCRATCH="$scratch" \
  ORDUNE_BRIDGE_LIMIT="${ORDUNE_BRIDGE_LIMIT:-600}" \
  "${theme[@]}" \
  xvfb-run -a -s '-screen 0 1400x900x24 -nolisten tcp' \
  dbus-run-session -- bash -c "$inner"
