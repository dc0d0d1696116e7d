#!/usr/bin/env bash
# What recognition costs on hostile pictures: for each file that
# hostile_pictures.py writes (plus a FIFO named x.png), the answer of
# `qrtool decode`, its CPU time and its peak memory (/usr/bin/time -v).
# Usage, from the build folder: ../bench/hostile_pictures.sh [QRTOOL]
set -euo pipefail
qrtool="${1:-./qrtool}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
"$(dirname "$0")/hostile_pictures.py" "$dir"
mkfifo "$dir/x.png"
printf '%-18s %-28s %8s %10s\n' file answer cpu_s peak_MB
for f in big-30000.png huge-1g.jpg frames-10000.gif big-10000.png text-bomb.png header.mng x.png; do
    out="$(timeout 60 /usr/bin/time -v "$qrtool" decode "$dir/$f" 2>"$dir/time.txt" || true)"
    user=$(awk -F': ' '/User time/{print $2}' "$dir/time.txt")
    sys=$(awk -F': ' '/System time/{print $2}' "$dir/time.txt")
    rss=$(awk -F': ' '/Maximum resident/{print $2}' "$dir/time.txt")
    awk -v f="$f" -v o="${out:-(no answer)}" -v u="${user:-0}" -v s="${sys:-0}" -v r="${rss:-0}" \
        'BEGIN { printf "%-18s %-28s %8.2f %10.1f\n", f, o, u + s, r / 1024 }'
done
