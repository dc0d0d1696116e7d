#!/usr/bin/env bash
# Batch generation of 1,000 rows (engine 1, 500 x 500 JPEG, logo on) through
# `qrtool batch-generate`, beside a loop of the `qrencode` command making one PNG
# per row of the same CSV, and batch recognition of the photo set. Run from the
# build folder: ../bench/batch_generate.sh [ROWS]
set -euo pipefail
rows="${1:-1000}"
here="$(cd "$(dirname "$0")" && pwd)"
qrtool="${QRTOOL:-$PWD/qrtool}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$rows" <<'PY'
import sys, zlib, struct
work, rows = sys.argv[1], int(sys.argv[2])
lines = ["文件名,生成内容"] + ["标签%05d,https://example.com/inventory/item?id=%06d&批次=%d" % (i, i, i % 17) for i in range(rows)]
open(f"{work}/rows.csv", "w", encoding="gb18030", newline="").write("\r\n".join(lines) + "\r\n")
# A 96 x 96 two-colour logo (PNG), as a company mark would be.
w = h = 96
raw = b"".join(b"\0" + b"".join(bytes((200, 30, 40)) if (x // 12 + y // 12) % 2 else bytes((255, 255, 255)) for x in range(w)) for y in range(h))
def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
open(f"{work}/logo.png", "wb").write(png)
PY

seconds() { python3 -c 'import time; print(time.monotonic())'; }
rate() { python3 -c "print(f'{$1 / ($3 - $2):.0f}')"; }

# Three runs; the machine is shared, so the median is reported.
rates=()
for run in 1 2 3; do
    rm -rf "$work/qrtool-out"
    t0=$(seconds)
    "$qrtool" batch-generate "$work/rows.csv" "$work/qrtool-out" --logo "$work/logo.png" --logo-size 50
    t1=$(seconds)
    made=$(ls "$work/qrtool-out" | wc -l)
    rates+=("$(rate "$made" "$t0" "$t1")")
done
echo "qrtool batch-generate: $made pictures, runs ${rates[*]} pictures/s, median $(echo "${rates[*]}" | tr ' ' '\n' | sort -n | sed -n 2p)"

mkdir -p "$work/qrencode-out"
t0=$(seconds)
tail -n +2 "$work/rows.csv" | iconv -f GB18030 -t UTF-8 | tr -d '\r' | while IFS=, read -r name content; do
    qrencode -l Q -s 10 -o "$work/qrencode-out/$name.png" "$content"
done
t1=$(seconds)
made=$(ls "$work/qrencode-out" | wc -l)
echo "qrencode loop:         $made pictures, $(rate "$made" "$t0" "$t1") pictures/s"

photos="$here/../../shared/testdata/qr-photos"
if [ -d "$photos" ]; then
    count=$(find "$photos" -name '*.png' -o -name '*.jpg' | wc -l)
    t0=$(seconds)
    "$qrtool" batch-recognize "$photos" --csv "$work/photos.csv" || true
    t1=$(seconds)
    echo "qrtool batch-recognize: $count photographs, $(rate "$count" "$t0" "$t1") pictures/s"
fi
