#!/usr/bin/env bash
# A label sheet from a CSV (A4, 4 x 6 labels with captions, every symbol read
# back as printed at 300 DPI): CPU time and peak memory of whole runs of
# `qrtool batch-generate --sheet`, measured by GNU time, for each row count
# given (default 1000 10000). Memory should not grow with the rows: pages are
# written as they are made. Run from the build folder:
#   ../bench/label_sheet.sh 1000 10000
set -euo pipefail
qrtool="${QRTOOL:-$PWD/qrtool}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
counts=("$@")
[ ${#counts[@]} -eq 0 ] && counts=(1000 10000)
printf '| rows | pages | CPU s (user + sys) | CPU ms a label | peak memory MB | status |\n|---|---|---|---|---|---|\n'
for n in "${counts[@]}"; do
    {
        echo "文件名,生成内容,标注"
        for ((i = 1; i <= n; i++)); do printf 'n%d,https://example.com/asset/%05d,资产 A-%04d\n' "$i" "$i" "$i"; done
    } >"$work/rows.csv"
    set +e
    /usr/bin/time -f '%U %S %M' -o "$work/time" "$qrtool" batch-generate "$work/rows.csv" "$work/sheet.pdf" \
        --sheet A4 --grid 4x6 --caption-column 标注 >/dev/null 2>"$work/err"
    status=$?
    set -e
    read -r user sys kb <"$work/time"
    pages=$(pdfinfo "$work/sheet.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
    awk -v n="$n" -v p="${pages:-0}" -v u="$user" -v s="$sys" -v k="$kb" -v st="$status" \
        'BEGIN { printf "| %d | %d | %.2f | %.2f | %.1f | %d |\n", n, p, u + s, 1000 * (u + s) / n, k / 1024, st }'
done
