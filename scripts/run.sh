#!/usr/bin/env bash
# Installs what is missing, builds the plug-in and the host, and exports the
# sample assembly to a scene file with the host, which runs the plug-in as
# Creo would.
#   scripts/run.sh                 exports build/run/sample.vlb (and its preview)
#   scripts/run.sh STEP...         runs the host with these steps instead
#                                  (build/dev/platform/host/vellora_host --help)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target vellora_host
work="$PWD/build/run"
mkdir -p "$work"
if [ $# -eq 0 ]; then
  set -- --preview "export $work/sample.vlb"
fi
status=0
build/dev/platform/host/vellora_host --work "$work" "$@" || status=$?
if [ -f "$work/sample.vlb" ] && [ $status -eq 0 ]; then
  echo
  echo "The scene file is $work/sample.vlb"
  [ -f "$work/sample.png" ] && echo "Its preview is $work/sample.png"
fi
exit $status
