#!/bin/sh
# Runs a Windows program under Wine, headless, in the build's own prefix.
#   wine-run.sh <prefix folder> <program.exe> [arguments...]
prefix=$1
shift
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
# No Mono or Gecko installer when the prefix is made (nothing here needs
# them), and no debugger when a program crashes: it fails at once.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset DISPLAY WAYLAND_DISPLAY
exec /usr/lib/wine/wine64 "$@"
