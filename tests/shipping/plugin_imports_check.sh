#!/usr/bin/env bash
# Reads the import and export tables of the plug-in DLL as it ships and
# fails unless it imports only from Windows' own DLLs and from the TOOLKIT
# library, TOOLKIT by plain C names (the Object TOOLKIT classes, C++ by
# nature, are the one exception), and exports exactly user_initialize and
# user_terminate.
#   plugin_imports_check.sh <objdump> <c++filt> <plug-in DLL> <TOOLKIT DLL name>
set -euo pipefail
objdump=$1 cxxfilt=$2 plugin=$3 toolkit=$4

tables=$("$objdump" -p "$plugin")

# "<DLL> <name>" per imported function.
imports=$(awk '
  /^\tDLL Name: / { dll = $3; next }
  /^$/ { dll = "" }
  dll != "" && /^\t[0-9a-f]+\t +[0-9]+ +[^ ]+$/ { print dll, $NF }
' <<<"$tables")
exports=$(awk '
  /^\[Ordinal\/Name Pointer\] Table/ { inside = 1; next }
  /^$/ { inside = 0 }
  inside && /^\t\[ *[0-9]+\] / { print $NF }
' <<<"$tables" | sort)

faults=()
[ -n "$imports" ] || faults+=("no imports read from $plugin")

# Windows' own DLLs: the kernel, the C runtime (msvcrt, or the universal C
# runtime and its API sets), the user interface and the registry.
windows_dll() {
  case "${1,,}" in
    kernel32.dll | user32.dll | advapi32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-*.dll) return 0 ;;
  esac
  return 1
}

while read -r dll name; do
  [ -n "$dll" ] || continue
  if [ "${dll,,}" = "${toolkit,,}" ]; then
    if [[ ! "$name" =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] || [[ "$name" == _Z* ]]; then
      plain=$("$cxxfilt" "$name")
      case "$plain" in
        pfc* | wfc* | xstring::*) ;;
        *) faults+=("$dll: $name ($plain) is no C name") ;;
      esac
    fi
  elif ! windows_dll "$dll"; then
    faults+=("$dll: $name is imported from a DLL that is neither Windows' nor TOOLKIT's")
  fi
done <<<"$imports"

expected_exports=$'user_initialize\nuser_terminate'
if [ "$exports" != "$expected_exports" ]; then
  faults+=("exports are [$(tr '\n' ' ' <<<"$exports")] instead of [user_initialize user_terminate]")
fi

echo "Imports of $(basename "$plugin"):"
awk '{ count[$1]++ } END { for (dll in count) printf "  %s: %d\n", dll, count[dll] }' <<<"$imports" | sort
if [ ${#faults[@]} -gt 0 ]; then
  printf '%s\n' "${faults[@]}" >&2
  exit 1
fi
echo "Only Windows and $toolkit imported; exports user_initialize and user_terminate"
