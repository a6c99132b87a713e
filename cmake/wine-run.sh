#!/bin/sh
# Runs a Windows program under Wine, headless, in the build's own prefix.
#   wine-run.sh <prefix folder> <program.exe> [arguments...]
prefix=$1
shift
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
# No Mono or Gecko installer when the prefix is made; nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
exec /usr/lib/wine/wine64 "$@"
