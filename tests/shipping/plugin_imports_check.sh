#!/usr/bin/env bash
# Reads the import and export tables of the plug-in DLL as it ships and
# fails unless it imports only from Windows' own DLLs and from the TOOLKIT
# library, from TOOLKIT only C functions its headers declare, no C++ name
# from anywhere, and exports exactly user_initialize and user_terminate.
# A DLL with one import Windows cannot resolve does not load at all, and
# Wine hides that (it binds the name to a stub), so the names are checked
# here, against the declarations the TOOLKIT headers hold now.
#   plugin_imports_check.sh <objdump> <c++filt> <C compiler> <source root>
#                           <plug-in DLL> <TOOLKIT DLL name>
set -euo pipefail
objdump=$1 cxxfilt=$2 cc=$3 root=$4 plugin=$5 toolkit=$6

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The C functions the TOOLKIT headers declare, as the C compiler reads them
# (one prototype per line: "/* file:line:NC */ extern ProError ProArrayFree (ProArray *);").
headers=("$root"/platform/toolkit/pro_*.h)
for header in "${headers[@]}"; do printf '#include "%s"\n' "$header"; done >"$work/toolkit.c"
"$cc" -x c -std=c11 -fsyntax-only -I"$root" -aux-info "$work/prototypes" "$work/toolkit.c"
declared=$(grep -F "$root/platform/toolkit/pro_" "$work/prototypes" |
  sed -E 's|^/\*[^*]*\*/ *||' | grep -oE '[A-Za-z_][A-Za-z0-9_]* \([^*]' |
  awk '{ print $1 }' | sort -u)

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
[ -n "$declared" ] || faults+=("no TOOLKIT declarations read from ${headers[*]}")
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
  # MinGW's C++ names start with _Z, Microsoft's with a question mark.
  if [[ "$name" == _Z* || "$name" == \?* ]]; then
    faults+=("$dll: $name ($("$cxxfilt" "$name")) is a C++ name")
  elif [ "${dll,,}" = "${toolkit,,}" ]; then
    grep -qxF -- "$name" <<<"$declared" || faults+=("$dll: $name is no C function of the TOOLKIT headers")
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
echo "C functions declared by the TOOLKIT headers: $(grep -c . <<<"$declared")"
if [ ${#faults[@]} -gt 0 ]; then
  printf '%s\n' "${faults[@]}" >&2
  exit 1
fi
echo "Only Windows and $toolkit imported, TOOLKIT by the C names of its headers; exports user_initialize and user_terminate"
