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

# Whether the prefix's server runs: it works in a folder named after the
# prefix's device and inode.
server_runs() {
  folder=$(printf 'server-%x-%x' $(stat -c '%d %i' "$prefix" 2>/dev/null) 2>/dev/null)
  for pid in $(pgrep wineserver); do
    case "$(readlink "/proc/$pid/cwd")" in */"$folder") return 0 ;; esac
  done
  return 1
}

server_before=0
server_runs && server_before=1
/usr/lib/wine/wine64 "$@"
status=$?
# A program whose server dies under it ends with status 0 wherever it was.
if [ $status -eq 0 ] && [ $server_before -eq 1 ] && ! server_runs; then
  echo "wine-run.sh: the Wine server ended while $1 ran" >&2
  exit 125
fi
exit $status
