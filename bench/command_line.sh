#!/usr/bin/env bash
# Start-up cost of the command line, side by side with qrencode in one hyperfine
# run: `--version`, and one encoding of the same text into a PNG file (and into
# the other picture types). Run from the build folder: ../bench/command_line.sh
# The ratios to read are qrtool's mean over qrencode's for the same task; the
# machine is often shared, so the minimum is printed as well.
set -euo pipefail
qrtool="${QRTOOL:-$PWD/qrtool}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
text="https://example.com/inventory/item?id=004711"

hyperfine --shell=none --warmup 10 --runs "${RUNS:-200}" --export-markdown "$work/version.md" \
    --command-name "qrencode --version" "qrencode --version" \
    --command-name "qrtool --version" "$qrtool --version"
hyperfine --shell=none --warmup 10 --runs "${RUNS:-200}" --export-markdown "$work/encode.md" \
    --command-name "qrencode -o x.png" "qrencode -l Q -o $work/qrencode.png $text" \
    --command-name "qrtool encode -o x.png" "$qrtool encode -o $work/qrtool.png $text" \
    --command-name "qrtool encode -o x.svg" "$qrtool encode -o $work/qrtool.svg $text" \
    --command-name "qrtool encode -t utf8" "$qrtool encode -t utf8 $text" \
    --command-name "qrtool encode -o x.jpg" "$qrtool encode -o $work/qrtool.jpg $text"
cat "$work/version.md" "$work/encode.md"
