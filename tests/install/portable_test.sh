#!/usr/bin/env bash
# A copy of the build's program folder (qrtool, lib/, translations/) starts wherever it
# lands: its run path is relative to the program file. Without its module the
# program says why on standard error, and names the folder it looked in.
#   portable_test.sh PATH_TO_BUILT_QRTOOL
set -euo pipefail

built=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d /tmp/qrtool-portable-XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The run path names no absolute folder, only folders relative to the program
# (beside it, and where the installed layout keeps the modules), and no empty
# entry, which the loader would read as the working folder.
runpath=$(readelf -d "$built" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
[[ $runpath == '$ORIGIN/lib:$ORIGIN/../lib/'*'qrtool' ]] || fail "run path is '$runpath'"
[[ $runpath != *::* && $runpath != *: && $runpath != :* ]] || fail "run path '$runpath' has an empty entry"

copy="$work/拷贝 的 程序"
mkdir -p "$copy/lib"
cp "$built" "$copy/"
cp "$(dirname "$built")"/lib/libqrtool_{program,encode,fastencode,camera}.so "$copy/lib/"
cp -r "$(dirname "$built")"/translations "$copy/"
# The build folder is out of reach by name: nothing may be loaded from it.
export LD_LIBRARY_PATH=
export LC_ALL=C.UTF-8

# Libraries lying in the folder it is started from are never loaded.
mkdir "$work/planted"
for lib in libc.so.6 libstdc++.so.6 libm.so.6 libgcc_s.so.1; do echo "not a library" >"$work/planted/$lib"; done
(cd "$work/planted" && [[ $("$copy/qrtool" --version 2>&1) == qrtool\ * ]]) || fail "started beside planted libraries"

cd "$work"
[[ $("$copy/qrtool" --version) == qrtool\ * ]] || fail "--version"
"$copy/qrtool" encode -o "$work/a.png" "PORTABLE" || fail "encode"
"$copy/qrtool" encode -o "$work/a.svg" "PORTABLE" || fail "encode svg"
# Without its fast path, encode does the same through the encode module.
mv "$copy/lib/libqrtool_fastencode.so" "$work/"
"$copy/qrtool" encode -o "$work/b.svg" "PORTABLE" 2>"$work/err" || fail "encode svg without the fast path"
[[ ! -s "$work/err" ]] && cmp -s "$work/a.svg" "$work/b.svg" || fail "encode svg without the fast path: $(cat "$work/err")"
mv "$work/libqrtool_fastencode.so" "$copy/lib/"
[[ $("$copy/qrtool" decode "$work/a.png") == PORTABLE ]] || fail "decode in the copy"
# The camera module is found beside the program module: whatever cameras there
# are, scan does not fail for want of it.
"$copy/qrtool" scan --list >/dev/null 2>"$work/err" || true
! grep -q "libqrtool_camera.so" "$work/err" || fail "scan in the copy: $(cat "$work/err")"
# Without it, scan says which module is missing; everything else still works.
mv "$copy/lib/libqrtool_camera.so" "$work/"
status=0
"$copy/qrtool" scan --list >/dev/null 2>"$work/err" || status=$?
[[ $status == 1 ]] || fail "status $status for scan without the camera module"
grep -q "libqrtool_camera.so" "$work/err" || fail "scan names no module: $(cat "$work/err")"
[[ $("$copy/qrtool" decode "$work/a.png") == PORTABLE ]] || fail "decode without the camera module"
mv "$work/libqrtool_camera.so" "$copy/lib/"
# The translation beside the program: English help and messages under an English locale.
said=$(LC_ALL=en_US.UTF-8 "$copy/qrtool" encode --help)
[[ $said == "Usage: qrtool encode"* ]] || fail "English help in the copy: $said"
said=$(LC_ALL=en_US.UTF-8 "$copy/qrtool" decode "$work/missing.png" 2>&1 || true)
[[ $said == *"file not found"* ]] || fail "English message in the copy: $said"

# Without the program module: the reason and the folder looked in, status 1.
rm "$copy/lib/libqrtool_program.so"
status=0
"$copy/qrtool" decode "$work/a.png" 2>"$work/err" >/dev/null || status=$?
[[ $status == 1 ]] || fail "status $status without the module"
grep -q "无法加载 libqrtool_program.so" "$work/err" || fail "no reason: $(cat "$work/err")"
grep -qF "$copy/lib" "$work/err" || fail "the folder is not named: $(cat "$work/err")"
# A start of the window with no display: the same, and nothing waits.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$copy/qrtool" 2>"$work/err" >/dev/null || status=$?
[[ $status == 1 ]] || fail "status $status for the window without the module"
grep -q "无法加载 libqrtool_program.so" "$work/err" || fail "no reason for the window: $(cat "$work/err")"
echo "portable folder: ok"
