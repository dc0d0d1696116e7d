#!/usr/bin/env bash
# qrtool scan on the tests' fake camera (tests/camera/fake-camera.sh) at
# 1280 x 720 and 30 frames a second: first a view without a symbol (CPU share
# of one core, frames a second), then six symbols in turn (as drawn, small,
# dim, bent, printed and turned), two seconds each
# with a blank view between (symbols read, frames a second, the median delay
# from a frame's arrival to its symbol listed). Run from the build folder:
#   ../bench/camera.sh [SECONDS_EMPTY]
# Then the same two views through zbar, the peer (zbarcam's reader, through
# zbar's GStreamer element: zbarcam itself opens V4L2 devices only, never a
# PipeWire camera); bench_camera compares the two readers frame by frame.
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
# As a camera sees them: as drawn, small, dim, bent, printed (soft, grainy) and
# turned.
/usr/bin/python3 - "$work" <<'PY'
import math, random, sys
from PIL import Image, ImageFilter
work = sys.argv[1]
random.seed(7)
def small(im):
    out = Image.new("L", im.size, 255)
    out.paste(im.crop((100, 100, 620, 620)).resize((170, 170), Image.BILINEAR), (275, 275))
    return out
def dim(im):
    return im.point(lambda v: 105 + v * 50 // 255)
def bent(im):
    w, h = im.size
    src, out = im.load(), Image.new("L", im.size, 255)
    dst = out.load()
    for y in range(h):
        for x in range(w):
            sx = x + 14 * math.sin(y / 90.0)
            sy = y + 10 * math.sin(x / 120.0)
            if 0 <= sx < w and 0 <= sy < h:
                dst[x, y] = src[int(sx), int(sy)]
    return out
def printed(im):
    im = im.filter(ImageFilter.GaussianBlur(2.0))
    return im.point(lambda v: max(0, min(255, v + random.randint(-40, 40))))
def turned(im):
    return im.rotate(20, resample=Image.BILINEAR, fillcolor=255)
def framed(im): # a light margin around the symbol, as a camera's view has
    out = Image.new("L", im.size, 255)
    out.paste(im.resize((520, 520), Image.BILINEAR), (100, 100))
    return out
for i, f in enumerate([lambda im: im, small, dim, bent, printed, turned]):
    name = f"{work}/seq_{2 * i + 1:03d}.png"
    f(framed(Image.open(name).convert("L"))).save(name)
PY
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

echo "six symbols in turn, 2 s each with a blank view between, 30 s:"
"$here/../tests/camera/fake-camera.sh" \
    "multifilesrc location=$work/seq_%03d.png index=0 loop=true caps=image/png,framerate=1/2 ! pngdec ! videorate ! $to720p,framerate=30/1" \
    bash -c "run_scan 30" > "$work/symbols.txt"; summarise < "$work/symbols.txt"
echo "  distinct symbols read: $(grep -c '^https' "$work/symbols.txt" | tr -d ' ') lines, $(grep '^https' "$work/symbols.txt" | sort -u | wc -l) different (of 6)"

# The peer: zbar, as zbarcam reads frames (its inter-frame cache on, every frame
# scanned as it comes, frames dropped while zbar is busy, as a V4L2 driver
# drops them for zbarcam), here through zbar's GStreamer element on the
# same fake camera, since zbarcam itself opens V4L2 devices only. The latency
# tracer gives each frame's time from the camera to the end of the pipeline,
# zbar's scan included; /usr/bin/time the CPU.
zbar_scan() { # SECONDS -> bus messages, tracer lines and time on stdout
    local seconds=$1
    GST_TRACERS=latency GST_DEBUG=GST_TRACER:7 GST_DEBUG_NO_COLOR=1 GST_DEBUG_FILE=$work/trace.log \
        /usr/bin/time -f "time: user %U system %S elapsed %e" -o "$work/zbar-time.txt" \
        timeout -s INT "$seconds" gst-launch-1.0 -m pipewiresrc target-object=qrtool-test-camera \
        ! queue leaky=downstream max-size-buffers=1 ! videoconvert ! video/x-raw,format=I420 ! zbar cache=true \
        ! fakesink sync=false >"$work/zbar-bus.txt" 2>&1 || true
    cat "$work/zbar-time.txt"
    grep -o 'symbol=(string)[^,]*' "$work/zbar-bus.txt" | sed 's/^symbol=(string)"*/symbol /; s/"$//' || true
    grep -o 'latency, src-element-id.*time=(guint64)[0-9]*' "$work/trace.log" | sed 's/.*time=(guint64)/frame_ns /' || true
}
export -f zbar_scan
export work

zbar_summary() {
    local lines delays n
    lines=$(cat)
    delays=$(grep '^frame_ns' <<<"$lines" | awk '{ print $2 / 1e6 }' | sort -n || true)
    [ -z "$delays" ] && { echo "  no frame reached zbar"; return; }
    n=$(wc -l <<<"$delays")
    awk -v n="$n" -v symbols="$(grep -c '^symbol' <<<"$lines" || true)" \
        -v median="$(sed -n "$(((n + 1) / 2))p" <<<"$delays")" -v p90="$(sed -n "$((n * 9 / 10 + 1))p" <<<"$delays")" \
        '/^time:/ { cpu = ($3 + $5); elapsed = $7 }
         END { printf "  frames a second %.1f, CPU %.0f %% of one core, symbols reported %d, median frame delay %.1f ms (90th percentile %.1f ms)\n",
               n / elapsed, 100 * cpu / elapsed, symbols, median, p90 }' <<<"$lines"
}

if gst-inspect-1.0 zbar >/dev/null 2>&1; then
    echo "zbar (its GStreamer element, as zbarcam scans), no symbol in view, ${empty_seconds} s:"
    "$here/../tests/camera/fake-camera.sh" \
        "multifilesrc location=$work/blank.png loop=true caps=image/png,framerate=30/1 ! pngdec ! $to720p,framerate=30/1" \
        bash -c "zbar_scan $empty_seconds" | zbar_summary
    echo "zbar, the same six symbols in turn, 30 s:"
    "$here/../tests/camera/fake-camera.sh" \
        "multifilesrc location=$work/seq_%03d.png index=0 loop=true caps=image/png,framerate=1/2 ! pngdec ! videorate ! $to720p,framerate=30/1" \
        bash -c "zbar_scan 30" > "$work/zbar-symbols.txt"; zbar_summary < "$work/zbar-symbols.txt"
    echo "  distinct symbols read: $(grep '^symbol https' "$work/zbar-symbols.txt" | sort -u | wc -l) different (of 6)"
else
    echo "zbar: not run (GStreamer's zbar element is missing: gstreamer1.0-plugins-bad)"
fi
