#!/usr/bin/env bash
# Walks a bench job through the built program (build/src/Ordune/ordune, made by scripts/build.sh) with
# the pretend hub (tests/bridge/hub_sim.py) beside it, then every screen of it, through the desktop's
# accessibility bus, as a screen reader does: a private X display (Xvfb) with a window manager, a
# private session bus, the accessibility bus and its registry, the pretend hub, and the program on the
# bundled library, each run in its own home and data folders so nothing of the user's own is read or
# written. Fails when a step of the bench walk (tests/bridge/bench_walk.py) does not come, when the
# screen walk (tests/bridge/walk_screens.py) finds a fault, or when the program cannot be reached. A
# missed step leaves a picture of the screen in build/bridge/ (ORDUNE_BRIDGE_SHOTS names another
# folder). QT_QPA_PLATFORMTHEME, when set, reaches the program.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
program=${ORDUNE_PROGRAM:-$root/build/src/Ordune/ordune}
if [ ! -x "$program" ]; then
  echo "bridge-test: $program is not built; run scripts/build.sh first." >&2
  exit 1
fi
shots=${ORDUNE_BRIDGE_SHOTS:-$root/build/bridge}
for tool in xvfb-run dbus-run-session openbox /usr/libexec/at-spi-bus-launcher /usr/bin/python3 convert import; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "bridge-test: $tool is missing; run scripts/install-deps.sh." >&2
    exit 1
  fi
done

# Pictures of an earlier run's missed steps go, so that what is there is this run's.
rm -f "$shots"/bench-walk-*.png
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{home,config,data,cache,runtime}
chmod 700 "$scratch/runtime"
# A platform theme set for this run is passed on; ORDUNE_QT6CT_CONF names a qt6ct.conf, and the program
# then runs under the qt6ct platform theme with it.
theme=()
if [ -n "${QT_QPA_PLATFORMTHEME:-}" ]; then
  theme=(QT_QPA_PLATFORMTHEME="$QT_QPA_PLATFORMTHEME")
fi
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
# The pretend hub, on the simulator's port of a loopback address of its own, so that walks run side by
# side do not meet.
/usr/bin/python3 "$ORDUNE_ROOT/tests/bridge/hub_sim.py" --host auto --port 6870 --verbose \
  --ready "$ORDUNE_SCRATCH/hub.ready" >"$ORDUNE_SCRATCH/hub.log" 2>&1 &
hub=$!
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  kill "$hub" "$manager" "$launcher" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
/usr/bin/python3 "$ORDUNE_ROOT/tests/bridge/walk_screens.py" --wait-for-window-manager 60
for _ in $(seq 1 600); do
  if [ -s "$ORDUNE_SCRATCH/hub.ready" ] || ! kill -0 "$hub" 2>/dev/null; then
    break
  fi
  sleep 0.1
done
if [ ! -s "$ORDUNE_SCRATCH/hub.ready" ]; then
  echo "bridge-test: the pretend hub did not start:" >&2
  cat "$ORDUNE_SCRATCH/hub.log" >&2
  exit 2
fi
read -r hub_host hub_port <"$ORDUNE_SCRATCH/hub.ready"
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
# The bench job first, on screens not opened yet, as a technician meets them; then every screen,
# now holding what the job left, is walked whatever the job came to.
status=0
/usr/bin/python3 "$ORDUNE_ROOT/tests/bridge/bench_walk.py" --hub "$hub_host:$hub_port" \
  --scratch "$ORDUNE_SCRATCH" --shots "$ORDUNE_SHOTS" --limit "${ORDUNE_BRIDGE_LIMIT:-600}" || status=$?
walk=0
/usr/bin/python3 "$ORDUNE_ROOT/tests/bridge/walk_screens.py" --limit "${ORDUNE_BRIDGE_LIMIT:-600}" || walk=$?
[ "$status" -ne 0 ] || status=$walk
if [ "$status" -ne 0 ]; then
  for said in program wm hub; do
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
  ORDUNE_ROOT="$root" ORDUNE_PROGRAM="$program" ORDUNE_SCRATCH="$scratch" ORDUNE_SHOTS="$shots" \
  ORDUNE_BRIDGE_LIMIT="${ORDUNE_BRIDGE_LIMIT:-600}" \
  "${theme[@]}" \
  xvfb-run -a -s '-screen 0 1400x900x24 -nolisten tcp' \
  dbus-run-session -- bash -c "$inner"
