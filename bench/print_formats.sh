#!/usr/bin/env bash
# Start-up-to-exit of `qrtool encode` into the vector formats beside the peers
# that write them: `qrencode -t SVG` and segno's command line, in one hyperfine
# run. Run from the build folder: ../bench/print_formats.sh
# The table ends with each command's mean, minimum and CPU time (user and
# system, less moved by other work on a shared machine) over qrencode's for the
# same text (the target: plain svg and pdf, self-check on, within 2 x). qrtool flushes
# each file to the disk before it names it (never a half file); qrencode does
# not, so the folder's file system counts (WORK= picks the folder).
set -euo pipefail
qrtool="${QRTOOL:-$PWD/qrtool}"
work="$(mktemp -d ${WORK:+-p "$WORK"})"
trap 'rm -rf "$work"' EXIT
text="https://example.com/inventory/item?id=004711"
peers=(--command-name "qrencode -t SVG" "qrencode -l Q -t SVG -o $work/qrencode.svg $text")
# segno (python3-segno) has no command of its own in Debian: its save() from
# the system's Python, as a script would call it.
if /usr/bin/python3 -c 'import segno' 2>/dev/null; then
    save="import segno, sys; segno.make(sys.argv[1], error='q').save(sys.argv[2])"
    peers+=(--command-name "segno x.svg" "/usr/bin/python3 -c \"$save\" $text $work/segno.svg")
    peers+=(--command-name "segno x.pdf" "/usr/bin/python3 -c \"$save\" $text $work/segno.pdf")
fi
hyperfine --shell=none --warmup 5 --runs "${RUNS:-200}" --export-json "$work/vector.json" "${peers[@]}" \
    --command-name "qrtool encode -o x.svg" "$qrtool encode -o $work/qrtool.svg $text" \
    --command-name "qrtool encode -o x.pdf" "$qrtool encode -o $work/qrtool.pdf $text" \
    --command-name "qrtool encode --no-verify -o x.svg" "$qrtool encode --no-verify -o $work/unchecked.svg $text" \
    --command-name "qrtool encode --no-verify -o x.pdf" "$qrtool encode --no-verify -o $work/unchecked.pdf $text" \
    --command-name "qrtool encode -o x.svg (colours, caption)" \
    "$qrtool encode --fg 1a237e --bg transparent --caption A-0042 -o $work/styled.svg $text" \
    --command-name "qrtool encode -o x.pdf (A4, caption)" \
    "$qrtool encode --page a4 --mm 40 --caption A-0042 -o $work/styled.pdf $text" >/dev/null
/usr/bin/python3 - "$work/vector.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
peer = results[0]
cpu = lambda r: r["user"] + r["system"]
print("| Command | Mean [ms] | Min [ms] | CPU [ms] | Mean / qrencode | Min / qrencode | CPU / qrencode |")
print("|:---|---:|---:|---:|---:|---:|---:|")
for r in results:
    print(f"| `{r['command']}` | {r['mean'] * 1e3:.2f} ± {r['stddev'] * 1e3:.2f} | {r['min'] * 1e3:.2f} "
          f"| {cpu(r) * 1e3:.2f} | {r['mean'] / peer['mean']:.2f} | {r['min'] / peer['min']:.2f} "
          f"| {cpu(r) / cpu(peer):.2f} |")
PY
