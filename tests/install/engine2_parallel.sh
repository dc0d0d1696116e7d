#!/usr/bin/env bash
# Sixteen engine-2 encodings at once, each in its own process: every picture
# carries its own process's text (the library's picture passes through a
# temporary folder private to each process), and none is left behind.
set -euo pipefail
qrtool=$1
work=$(mktemp -d /tmp/qrtool-engine2-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp" "$work/runtime"
chmod 700 "$work/runtime"
export TMPDIR=$work/tmp XDG_RUNTIME_DIR=$work/runtime

for round in 1 2 3; do
    pids=()
    for i in $(seq 1 16); do
        "$qrtool" encode --engine 2 -o "$work/$i.bmp" "process $i round $round" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid" || { echo "FAIL: an encoding failed" >&2; exit 1; }; done
    for i in $(seq 1 16); do
        got=$("$qrtool" decode "$work/$i.bmp")
        [ "$got" = "process $i round $round" ] || { echo "FAIL: picture $i holds '$got'" >&2; exit 1; }
    done
done
[ -z "$(ls -A "$work/tmp")" ] || { echo "FAIL: temporary files left: $(ls -A "$work/tmp")" >&2; exit 1; }
[ ! -e "$(dirname "$qrtool")/二维码图片.bmp" ] || { echo "FAIL: a picture beside the program" >&2; exit 1; }
# A TMPDIR that cannot be written: the private folder is made in /tmp instead.
TMPDIR=/nonexistent/tmp "$qrtool" encode --engine 2 -o "$work/elsewhere.bmp" "TMPDIR GONE" ||
    { echo "FAIL: engine 2 without a writable TMPDIR" >&2; exit 1; }
[ "$("$qrtool" decode "$work/elsewhere.bmp")" = "TMPDIR GONE" ] || { echo "FAIL: TMPDIR GONE" >&2; exit 1; }
echo "16 parallel engine-2 runs: passed"
