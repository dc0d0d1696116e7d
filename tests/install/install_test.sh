#!/usr/bin/env bash
# Installs qrtool into a scratch root, the way a user gets it, and runs the
# installed program there as an unprivileged user with a fresh HOME:
#   install_test.sh BUILD_DIR destdir   cmake --install with DESTDIR
#   install_test.sh BUILD_DIR deb       cpack -G DEB, then dpkg-deb -x
# The program folder is read-only to that user, so everything the program
# writes for itself must land in the user's XDG folders or a private temporary
# folder: the test fails when anything appears beside the installed program.
set -euo pipefail

build=$(cd "$1" && pwd)
mode=$2

work=$(mktemp -d /tmp/qrtool-install-XXXXXX)
chmod 755 "$work"
cleanup() {
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

root=$work/root
case $mode in
destdir)
    DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
    ;;
deb)
    (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null)
    deb=$(ls "$work"/package/*.deb)
    # dpkg-shlibdeps found the libraries the program and its engines link to.
    depends=$(dpkg-deb -f "$deb" Depends)
    for needed in libqt6widgets6 libqt6gui6 libqrencode libzxing libzbar0 libc6; do
        [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
    done
    dpkg-deb -x "$deb" "$root"
    ;;
*) fail "unknown mode $mode" ;;
esac

bin=$root/usr/bin/qrtool
[ -x "$bin" ] || fail "no installed program"
ls "$root"/usr/lib/*/qrtool/QRCodeWin32.dll "$root"/usr/lib/*/qrtool/PsyQrDcd.dll >/dev/null ||
    fail "the engine libraries are not installed"
ls "$root"/usr/lib/*/qrtool/libqrtool_{program,encode,fastencode,camera}.so >/dev/null ||
    fail "the program's modules are not installed"
# The program folder as a package leaves it: not writable by the user.
chmod -R a-w "$root/usr"

# The user: nobody when we are root (as in CI), else ourselves.
home=$work/home
tmp=$work/tmp
out=$work/out
runtime=$work/runtime
mkdir -p "$home" "$tmp" "$out" "$runtime"
chmod 700 "$runtime"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    chown nobody:nogroup "$home" "$tmp" "$out" "$runtime"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
run() { # run ENV... -- COMMAND...: a clean environment plus ENV
    local env=(PATH=/usr/bin:/bin LANG=C.UTF-8 TMPDIR="$tmp" XDG_RUNTIME_DIR="$runtime")
    while [ "$1" != "--" ]; do
        env+=("$1")
        shift
    done
    shift
    "${as_user[@]}" env -i "${env[@]}" "$@"
}
user() { run HOME="$home" -- "$@"; }

find "$root" -printf '%p %s %T@\n' | sort >"$work/before"

# Engine 1 and engine 2 (through the installed library folder), then decode.
user "$bin" encode -o "$out/one.bmp" "HELLO INSTALL" || fail "encode with engine 1"
user "$bin" encode --engine 2 -o "$out/two.bmp" "安装后 engine 2" || fail "encode with engine 2"
[ "$(user "$bin" decode "$out/one.bmp")" = "HELLO INSTALL" ] || fail "decode of engine 1's picture"
[ "$(user "$bin" decode "$out/two.bmp")" = "安装后 engine 2" ] || fail "decode of engine 2's picture"

# The English interface from share/qrtool/translations: help and messages follow the locale.
[ -f "$root"/usr/share/qrtool/translations/qrtool_en.qm ] || fail "no qrtool_en.qm in share/qrtool/translations"
said=$(run HOME="$home" LANG=en_US.UTF-8 -- "$bin" encode --help)
[[ $said == "Usage: qrtool encode"* ]] || fail "English help: $said"
said=$(run HOME="$home" LANG=en_US.UTF-8 -- "$bin" decode "$out/missing.png" 2>&1 || true)
[[ $said == *"file not found"* ]] || fail "English message: $said"
said=$(run HOME="$home" LANG=zh_CN.UTF-8 -- "$bin" encode --help)
[[ $said == "用法：qrtool encode"* ]] || fail "Chinese help: $said"

# Batch generation from a CSV (UTF-8, header first).
printf '文件名,生成内容\r\nfirst,FIRST ROW\r\nsecond,第二行\r\n' >"$work/rows.csv"
chmod 644 "$work/rows.csv"
mkdir -p "$out/batch" && [ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$out/batch"
user "$bin" batch-generate "$work/rows.csv" "$out/batch" --engine 2 >/dev/null || fail "batch-generate"
[ "$(user "$bin" decode "$out/batch/second.jpg")" = "第二行" ] || fail "decode of a batch picture"

# A window start under Xvfb writes its settings into the XDG folder, with the
# Pictures folder as the default save folder.
gui_start() { # gui_start ENV...: starts the window, waits for $config (at most 20 s), ends it
    run "$@" QT_QPA_PLATFORM=xcb -- xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
        "$0" & pid=$!
        for i in $(seq "$2"); do
            [ -f "$1" ] && break
            kill -0 $pid 2>/dev/null || break
            sleep 0.2
        done
        sleep 1
        kill -0 $pid 2>/dev/null || { wait $pid; echo "the window ended by itself: $?" >&2; exit 1; }
        kill $pid; wait $pid 2>/dev/null; exit 0' "$bin" "${config:-/nonexistent}" "${polls:-100}"
}
config=$home/.config/qrtool/config.ini
gui_start HOME="$home" || fail "window start"
[ -f "$config" ] || fail "no settings in $config"
grep -aq "=$home/Pictures/" "$config" || fail "the default save folder is not the Pictures folder: $(cat "$config")"

# Bad environments: the program starts and works all the same.
# HOME unset: the account's home is used (nobody's does not exist: nothing stored).
run -- "$bin" encode --engine 2 -o "$out/nohome.bmp" "NO HOME" || fail "encode without HOME"
[ "$(run -- "$bin" decode "$out/nohome.bmp")" = "NO HOME" ] || fail "decode without HOME"
config=/nonexistent polls=10 gui_start || fail "window start without HOME"
# A read-only configuration folder: the window still starts.
chmod a-w "$home/.config/qrtool"
config=/nonexistent polls=10 gui_start HOME="$home" || fail "window start with a read-only settings folder"
chmod u+w "$home/.config/qrtool"

# A program copied with its own modules but without the engine libraries: the
# embedded libraries are written into the user's data folder and loaded from there.
mkdir -p "$work/alone/bin"
cp "$bin" "$work/alone/bin/"
modules=$(dirname "$(ls "$root"/usr/lib/*/qrtool/libqrtool_program.so)")
mkdir -p "$work/alone/${modules#"$root"/usr/}"
cp "$modules"/libqrtool_*.so "$work/alone/${modules#"$root"/usr/}/"
chmod -R a-w "$work/alone"
user "$work/alone/bin/qrtool" encode --engine 2 -o "$out/alone.bmp" "ALONE" || fail "engine 2 of a lone program"
[ "$(user "$work/alone/bin/qrtool" decode "$out/alone.bmp")" = "ALONE" ] || fail "decode of a lone program"
[ -f "$home/.local/share/qrtool/QRCodeWin32.dll" ] || fail "no library copy in the data folder"
[ -z "$(ls -A "$work/alone/bin" | grep -v '^qrtool$')" ] || fail "files beside the lone program: $(ls "$work/alone/bin")"

# Nothing written beside the installed program, no temporary file left.
find "$root" -printf '%p %s %T@\n' | sort >"$work/after"
diff "$work/before" "$work/after" >&2 || fail "the installed tree changed"
[ -z "$(ls -A "$tmp")" ] || fail "temporary files left: $(ls -A "$tmp")"

echo "install test ($mode): passed"
