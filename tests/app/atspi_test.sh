#!/usr/bin/env bash
# The main window as Orca reads it: through AT-SPI (at-spi2-core), on an X
# screen and a session bus of its own, once under an English and once under a
# Chinese locale.
#   atspi_test.sh PATH_TO_BUILT_QRTOOL
set -euo pipefail

qrtool=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/qrtool-atspi-XXXXXX)
trap 'rm -rf "$work"' EXIT

if [ -z "${QRTOOL_ATSPI_INNER:-}" ]; then
    exec env QRTOOL_ATSPI_INNER=1 xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- "$0" "$@"
fi

# A copy of the program folder: its config.ini (and 设置 > 语言) is its own.
mkdir -p "$work/program"
cp -r "$qrtool" "$(dirname "$qrtool")/lib" "$(dirname "$qrtool")/translations" "$work/program/"
qrtool=$work/program/$(basename "$qrtool")

/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
trap 'kill $launcher 2>/dev/null; rm -rf "$work"' EXIT
sleep 1

check() { # check LANG TITLE
    local status=0
    env LANG="$1" LC_ALL= LC_MESSAGES= LANGUAGE= XDG_CONFIG_HOME="$work/config" HOME="$work" \
        QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$qrtool" >"$work/app.log" 2>&1 &
    local app=$!
    /usr/bin/python3 "$here/atspi_tree.py" "$2" >"$work/tree" || status=$?
    kill $app 2>/dev/null
    wait $app 2>/dev/null || true
    if [ $status -ne 0 ]; then
        cat "$work/tree" "$work/app.log" >&2
        echo "FAIL: the tree under $1" >&2
        exit 1
    fi
    echo "$1: $(grep -c . "$work/tree") accessible objects, every control named"
}
check en_US.UTF-8 "QR Tool"
check zh_CN.UTF-8 "二维码工具"
