#!/usr/bin/env bash
# Start-up-to-exit of `qrtool encode` into the vector formats beside the peers
# that write them: `qrencode -t SVG` and segno's command line, in one hyperfine
# run. Run from the build folder: ../bench/print_formats.sh
# The ratios to read are qrtool's mean over qrencode's for the same text; the
# machine is often shared, so the minimum is printed as well.
set -euo pipefail
qrtool="${QRTOOL:-$PWD/qrtool}"
work="$(mktemp -d)"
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
hyperfine --shell=none --warmup 5 --runs "${RUNS:-100}" --export-markdown "$work/vector.md" "${peers[@]}" \
    --command-name "qrtool encode -o x.svg" "$qrtool encode -o $work/qrtool.svg $text" \
    --command-name "qrtool encode -o x.svg (colours, caption)" \
    "$qrtool encode --fg 1a237e --bg transparent --caption A-0042 -o $work/styled.svg $text" \
    --command-name "qrtool encode -o x.pdf" "$qrtool encode -o $work/qrtool.pdf $text" \
    --command-name "qrtool encode -o x.pdf (A4, caption)" \
    "$qrtool encode --page a4 --mm 40 --caption A-0042 -o $work/styled.pdf $text"
cat "$work/vector.md"
