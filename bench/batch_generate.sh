#!/usr/bin/env bash
# Whole batch-generation runs side by side, from one CSV of N rows (default 1,000
# and 10,000):
#   qrtool batch-generate       engine 1, level Q, 500 x 500 JPEG, logo off and on,
#                               with the self-check of every picture and without it
#   zint --batch                one process, one 500 x 500 PNG per line, level Q
#   qrencode loop               one process per row, one 500 x 500 PNG, level Q
# Each is run RUNS times (default 3), interleaved; the table gives medians of
# wall time, CPU time (user + system, children included) per row and the system
# part of it, rows per second and peak memory, as measured by GNU time, and the
# ratios that the targets name: qrtool's CPU per row over zint's, and qrtool's
# rows per second over the qrencode loop's. Also batch recognition of the photo
# set, once.
# Run from the build folder: ../bench/batch_generate.sh [ROWS...]
# PAUSE=seconds sets the rest between runs (default 10).
# QRTOOL_BEFORE=path/to/an/earlier/qrtool adds that build's runs to the table.
set -euo pipefail
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1000 10000)
runs="${RUNS:-3}"
here="$(cd "$(dirname "$0")" && pwd)"
qrtool="${QRTOOL:-$PWD/qrtool}"
before="${QRTOOL_BEFORE:-}"
for tool in /usr/bin/time zint qrencode python3 iconv; do
    command -v "$tool" >/dev/null || { echo "batch_generate.sh: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A 96 x 96 two-colour logo (PNG), as a company mark would be.
python3 - "$work" <<'PY'
import sys, zlib, struct
work = sys.argv[1]
w = h = 96
raw = b"".join(b"\0" + b"".join(bytes((200, 30, 40)) if (x // 12 + y // 12) % 2 else bytes((255, 255, 255)) for x in range(w)) for y in range(h))
def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
open(f"{work}/logo.png", "wb").write(png)
PY

png_width() { python3 -c 'import struct,sys; print(struct.unpack(">I", open(sys.argv[1],"rb").read()[16:20])[0])' "$1"; }

# One measured run: label, rows, command...; appends "label rows wall user sys maxrss_kb".
# Every run writes into a folder of its own, and no output is deleted before
# the end: on ext4 without a journal (as on this machine), creating a file
# scans the inodes of its block group freed in the last one to six minutes, so
# files deleted just before a run would make its every file creation cost more,
# a cost of the harness and not of the program. For the same reason, start the
# script ten minutes or more after the last mass deletion, its own clean-up
# included: removing a run's 200,000 files takes minutes, and each file counts
# from its own deletion. Under that shadow, a 10,000-row run of qrtool spent
# 0.4 to 0.7 ms of system time a row instead of 0.16.
measure() {
    local label="$1" rows="$2"
    shift 2
    run_number=$((run_number + 1))
    rm -f "$work/out"
    mkdir "$work/out.$run_number"
    ln -s "out.$run_number" "$work/out"
    /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >/dev/null 2>"$work/stderr" ||
        { echo "$label failed:" >&2; tail -5 "$work/stderr" >&2; exit 1; }
    # What a program left for the kernel to write goes to disk before the next
    # run, whose time it would otherwise take.
    sync -f "$work/out/"
    # And each run starts on a resting disk; PAUSE=0 goes without.
    sleep "${PAUSE:-10}"
    local made
    made=$(find "$work/out/" -type f | wc -l)
    [ "$made" -eq "$rows" ] || { echo "$label wrote $made of $rows pictures" >&2; exit 1; }
    echo "$label $rows $(cat "$work/time")" >>"$work/results"
}

: >"$work/results"
run_number=0
for rows in "${sizes[@]}"; do
    python3 - "$work" "$rows" <<'PY'
import sys
work, rows = sys.argv[1], int(sys.argv[2])
texts = ["https://example.com/inventory/item?id=%06d&批次=%d" % (i, i % 17) for i in range(rows)]
lines = ["文件名,生成内容"] + ["标签%06d,%s" % (i, t) for i, t in enumerate(texts)]
open(f"{work}/rows.csv", "w", encoding="gb18030", newline="").write("\r\n".join(lines) + "\r\n")
open(f"{work}/texts.txt", "w", encoding="utf-8", newline="").write("\n".join(texts) + "\n")
PY
    # Module sizes that bring the peers' pictures nearest to 500 x 500 pixels.
    first="$(head -n 1 "$work/texts.txt")"
    zint -b QRCODE --secure=3 --eci=26 --quietzones --scale=0.5 -o "$work/probe.png" -d "$first" 2>/dev/null
    modules=$(png_width "$work/probe.png") # 1 pixel per module, quiet zone included
    zscale=$(python3 -c "print((500 // $modules) / 2)")
    qrencode -l Q -s 1 -o "$work/probe.png" "$first"
    qsize=$((500 / $(png_width "$work/probe.png")))
    cat >"$work/qrencode-loop.sh" <<EOF
tail -n +2 "$work/rows.csv" | iconv -f GB18030 -t UTF-8 | tr -d '\r' | while IFS=, read -r name content; do
    qrencode -l Q -s $qsize -o "$work/out/\$name.png" "\$content"
done
EOF
    zint -b QRCODE --secure=3 --eci=26 --quietzones --scale="$zscale" -o "$work/probe.png" -d "$first" 2>/dev/null
    zside=$(png_width "$work/probe.png")
    qrencode -l Q -s "$qsize" -o "$work/probe.png" "$first"
    qside=$(png_width "$work/probe.png")
    echo "rows $rows: zint pictures $zside x $zside, qrencode pictures $qside x $qside, qrtool 500 x 500" >&2
    for run in $(seq "$runs"); do
        echo "  run $run of $runs" >&2
        measure "qrtool_logo_off" "$rows" "$qrtool" batch-generate "$work/rows.csv" "$work/out"
        measure "qrtool_logo_on" "$rows" "$qrtool" batch-generate "$work/rows.csv" "$work/out" --logo "$work/logo.png" --logo-size 50
        measure "unchecked_off" "$rows" "$qrtool" batch-generate --no-verify "$work/rows.csv" "$work/out"
        measure "unchecked_on" "$rows" "$qrtool" batch-generate --no-verify "$work/rows.csv" "$work/out" --logo "$work/logo.png" --logo-size 50
        if [ -n "$before" ]; then
            measure "before_logo_off" "$rows" "$before" batch-generate "$work/rows.csv" "$work/out"
            measure "before_logo_on" "$rows" "$before" batch-generate "$work/rows.csv" "$work/out" --logo "$work/logo.png" --logo-size 50
        fi
        measure "zint_batch" "$rows" zint -b QRCODE --secure=3 --eci=26 --quietzones --scale="$zscale" --batch \
            -i "$work/texts.txt" -o "$work/out/~~~~~~.png"
        measure "qrencode_loop" "$rows" bash "$work/qrencode-loop.sh"
    done
done

python3 - "$work/results" <<'PY'
import sys, statistics
runs = {}
for line in open(sys.argv[1]):
    label, rows, wall, user, sys_, rss = line.split()
    runs.setdefault((int(rows), label), []).append((float(wall), float(user) + float(sys_), int(rss), float(sys_)))
def med(values): return statistics.median(values)
print(f"{'rows':>6} {'program':<16} {'wall s':>8} {'CPU ms/row':>11} {'of it sys':>10} {'rows/s':>8} {'peak MB':>8} {'CPU/zint':>9} {'rows/s / qrencode':>18}")
for rows in sorted({r for r, _ in runs}):
    m = {label: (med([w for w, _, _, _ in v]), med([c for _, c, _, _ in v]) * 1000 / rows,
                 med([rows / w for w, _, _, _ in v]), max(k for _, _, k, _ in v) / 1024,
                 med([s for _, _, _, s in v]) * 1000 / rows)
         for (r, label), v in runs.items() if r == rows}
    for label in ["before_logo_off", "before_logo_on", "qrtool_logo_off", "qrtool_logo_on", "unchecked_off", "unchecked_on",
                  "zint_batch", "qrencode_loop"]:
        if label not in m: continue
        wall, cpu, rate, peak, system = m[label]
        print(f"{rows:>6} {label:<16} {wall:>8.2f} {cpu:>11.3f} {system:>10.3f} {rate:>8.0f} {peak:>8.1f} "
              f"{cpu / m['zint_batch'][1]:>9.2f} {rate / m['qrencode_loop'][2]:>18.2f}")
PY

photos="$here/../../shared/testdata/qr-photos"
if [ -d "$photos" ]; then
    count=$(find "$photos" -name '*.png' -o -name '*.jpg' | wc -l)
    /usr/bin/time -f "%e" -o "$work/time" "$qrtool" batch-recognize "$photos" --csv "$work/photos.csv" >/dev/null 2>&1 || true
    echo "qrtool batch-recognize: $count photographs, $(python3 -c "print(f'{$count / $(tail -n 1 "$work/time"):.0f}')") pictures/s"
fi
