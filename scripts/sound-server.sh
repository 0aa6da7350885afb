# Sourced by scripts/test.sh: starts a private PulseAudio server whose null sink "bench" is heard by
# an ordinary input source "benchmic", so the microphone tests record real sound through Qt. The
# server is stopped when the sourcing shell exits. Where it cannot start, the tests that need it
# skip and say why.
ordune_sound_dir=$(mktemp -d)
chmod 700 "$ordune_sound_dir"
ordune_sound_started=0
if command -v pulseaudio >/dev/null 2>&1 && command -v pactl >/dev/null 2>&1; then
  if XDG_RUNTIME_DIR="$ordune_sound_dir" pulseaudio -D -n --exit-idle-time=-1 --log-target=file:"$ordune_sound_dir/log" \
       --load=module-native-protocol-unix --load="module-null-sink sink_name=bench" 2>/dev/null \
     && XDG_RUNTIME_DIR="$ordune_sound_dir" pactl load-module module-remap-source master=bench.monitor source_name=benchmic >/dev/null \
     && XDG_RUNTIME_DIR="$ordune_sound_dir" pactl set-default-source benchmic; then
    ordune_sound_started=1
    export XDG_RUNTIME_DIR="$ordune_sound_dir"
    export ORDUNE_TEST_SINK=bench
    echo "sound-server: a private PulseAudio server is running for the microphone tests."
  else
    echo "sound-server: PulseAudio would not start here; the microphone tests will be skipped." >&2
  fi
else
  echo "sound-server: PulseAudio is not installed; the microphone tests will be skipped." >&2
fi
export QT_MEDIA_BACKEND="${QT_MEDIA_BACKEND:-ffmpeg}"

ordune_stop_sound() {
  if [ "$ordune_sound_started" = 1 ]; then
    XDG_RUNTIME_DIR="$ordune_sound_dir" pulseaudio --kill 2>/dev/null || true
  fi
  rm -rf "$ordune_sound_dir"
}
trap ordune_stop_sound EXIT
