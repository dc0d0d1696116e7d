#!/usr/bin/env bash
# qrtool scan on the tests' fake camera (tests/camera/fake-camera.sh) at
# 1280 x 720 and 30 frames a second: first a view without a symbol (CPU share
# of one core, frames a second), then six symbols in turn, two seconds each
# with a blank view between (symbols read, frames a second, the median delay
# from a frame's arrival to its symbol listed). Run from the build folder:
#   ../bench/camera.sh [SECONDS_EMPTY]
# zbarcam, the peer, reads V4L2 devices (/dev/video*) only, never a PipeWire
# camera: it runs beside qrtool only where a /dev/video device shows the same
# frames (v4l2loopback); bench_camera compares the two readers frame by frame.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$PWD
empty_seconds=${1:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -n "${QRTOOL_BENCH_KEEP:-}" ] && trap - EXIT

# Every picture 720 x 720 grey, so the producer's stream never changes format.
gst-launch-1.0 -q videotestsrc pattern=white num-buffers=1 ! video/x-raw,format=GRAY8,width=720,height=720 ! pngenc \
    ! filesink location="$work/blank.png"
for i in 0 1 2 3 4 5; do
    cp "$work/blank.png" "$work/seq_$(printf %03d $((2 * i))).png"
    "$build/qrtool" encode --size 720 -o "$work/seq_$(printf %03d $((2 * i + 1))).png" \
        "https://qrtool.org/bench/camera/$i?$(head -c 6 /dev/urandom | od -An -tx1 | tr -d ' \n')"
done
to720p="videoconvert ! videoscale add-borders=true ! video/x-raw,format=YUY2,width=1280,height=720"

run_scan() { # SECONDS -> stdout lines, stats and time on stderr
    local seconds=$1
    QT_QPA_PLATFORM=offscreen QRTOOL_CAMERA_STATS=1 /usr/bin/time -f "time: user %U system %S elapsed %e" \
        timeout -s INT "$seconds" "$build/qrtool" scan 2>&1 | grep -E "^(stats|time):|^https"
}
export -f run_scan
export build

summarise() {
    awk '/^stats:/ { frames = $3; symbols = $11; delay = $13; deep = $9 }
         /^time:/ { cpu = ($3 + $5); elapsed = $7 }
         END { printf "  frames a second %.1f, CPU %.0f %% of one core, deep reads %d, symbols listed %d, median delay %s ms\n",
               frames / elapsed, 100 * cpu / elapsed, deep, symbols, delay }'
}

echo "no symbol in view, ${empty_seconds} s:"
"$here/../tests/camera/fake-camera.sh" \
    "multifilesrc location=$work/blank.png loop=true caps=image/png,framerate=30/1 ! pngdec ! $to720p,framerate=30/1" \
    bash -c "run_scan $empty_seconds" | tee "$work/empty.txt" | summarise

echo "six symbols in turn, 2 s each with a blank view between, 26 s:"
"$here/../tests/camera/fake-camera.sh" \
    "multifilesrc location=$work/seq_%03d.png index=0 loop=true caps=image/png,framerate=1/2 ! pngdec ! videorate ! $to720p,framerate=30/1" \
    bash -c "run_scan 26" > "$work/symbols.txt"; summarise < "$work/symbols.txt"
echo "  distinct symbols read: $(grep -c '^https' "$work/symbols.txt" | tr -d ' ') lines, $(grep '^https' "$work/symbols.txt" | sort -u | wc -l) different (of 6)"
if ls /dev/video* >/dev/null 2>&1 && command -v zbarcam >/dev/null; then
    echo "zbarcam: a V4L2 device is there, but it does not show the fake camera's frames; not compared"
else
    echo "zbarcam: not run (no /dev/video device here; it cannot read a PipeWire camera)"
fi
