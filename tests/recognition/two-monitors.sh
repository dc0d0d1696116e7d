#!/bin/sh
# Runs a program on a virtual X server of 2048 x 768 pixels split into two
# monitors side by side (RandR monitors, as Qt sees two screens).
#   two-monitors.sh PROGRAM [ARGS...]
# -noreset keeps the monitors: by default the server resets, and forgets
# them, when its last client (xrandr) disconnects.
exec xvfb-run -a -s "-screen 0 2048x768x24 -noreset" sh -c '
    xrandr --setmonitor LEFT 1024/270x768/203+0+0 screen >/dev/null &&
    xrandr --setmonitor RIGHT 1024/270x768/203+1024+0 none >/dev/null &&
    exec "$@"' two-monitors "$@"
