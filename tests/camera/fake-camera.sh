#!/usr/bin/env bash
# A fake camera for the tests and benchmarks: a private PipeWire (pipewire and
# wireplumber on a private session bus, with a private XDG_RUNTIME_DIR) and a
# GStreamer producer that offers SOURCE as a Video/Source node, as a camera
# portal or libcamera would. Runs COMMAND once the node is there and returns
# its status; ends only the processes it started.
#
#   fake-camera.sh 'GST-SOURCE' COMMAND [ARG...]
#
# GST-SOURCE is a gst-launch-1.0 description ending in raw video, e.g.
#   'videotestsrc ! video/x-raw,format=YUY2,width=640,height=480,framerate=30/1'
# Status 77 (a skip for CTest) when a piece is missing, with the reason.
set -euo pipefail

if [ "${QRTOOL_FAKE_CAMERA_BUS:-}" != "private" ]; then
    for tool in dbus-run-session pipewire wireplumber pw-cli gst-launch-1.0 gst-inspect-1.0; do
        command -v "$tool" >/dev/null || { echo "fake-camera: $tool is not installed" >&2; exit 77; }
    done
    gst-inspect-1.0 pipewiresink >/dev/null 2>&1 ||
        { echo "fake-camera: GStreamer's pipewiresink is missing (gstreamer1.0-pipewire)" >&2; exit 77; }
    QRTOOL_FAKE_CAMERA_BUS=private exec dbus-run-session -- "$0" "$@" 2> >(grep -v "Failed to set fd limit" >&2)
fi

source_pipeline=$1
shift

runtime=$(mktemp -d "${TMPDIR:-/tmp}/qrtool-camera.XXXXXX")
export XDG_RUNTIME_DIR=$runtime PIPEWIRE_RUNTIME_DIR=$runtime
export XDG_STATE_HOME=$runtime/state XDG_CONFIG_HOME=$runtime/config
unset PIPEWIRE_REMOTE
started=()
finish() {
    local pid
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$runtime"
}
trap finish EXIT
trap 'exit 130' INT TERM

log=$runtime/log
mkdir -p "$XDG_STATE_HOME" "$XDG_CONFIG_HOME"
pipewire >"$log.pipewire" 2>&1 &
started+=($!)
for _ in $(seq 100); do [ -S "$runtime/pipewire-0" ] && break; sleep 0.05; done
wireplumber >"$log.wireplumber" 2>&1 &
started+=($!)
# shellcheck disable=SC2086 # the description is split into gst-launch's words
gst-launch-1.0 -q $source_pipeline ! identity drop-allocation=true \
    ! pipewiresink mode=provide client-name=qrtool-test-camera \
      stream-properties="props,media.class=Video/Source,media.role=Camera,node.description=qrtool-test-camera" \
    >"$log.producer" 2>&1 &
started+=($!)
export QRTOOL_FAKE_CAMERA_PRODUCER=$!

# The whole listing first: grep -q ending early would make pw-cli fail on the pipe.
has_node() { local nodes; nodes=$(pw-cli ls Node 2>/dev/null) || true; [[ $nodes == *'media.class = "Video/Source"'* ]]; }
for _ in $(seq 600); do
    has_node && break
    if ! kill -0 "${started[2]}" 2>/dev/null; then
        echo "fake-camera: the producer ended:" >&2
        cat "$log.producer" >&2
        exit 77
    fi
    sleep 0.05
done
if ! has_node; then
    echo "fake-camera: no Video/Source node appeared in 30 s" >&2
    cat "$log.pipewire" "$log.wireplumber" "$log.producer" >&2
    exit 77
fi

status=0
"$@" || status=$?
exit "$status"
