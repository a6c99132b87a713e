#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
#   scripts/install-deps.sh            what every preset but fuzz and windows needs
#   scripts/install-deps.sh fuzz       also clang and its libFuzzer runtime
#   scripts/install-deps.sh windows    also the MinGW-w64 cross-compiler, Wine,
#                                      GoogleTest's sources, zlib for MinGW,
#                                      what fetches source packages and
#                                      pgrep (cmake/wine-run.sh watches the
#                                      Wine server)
#   scripts/install-deps.sh windows-ship   the same: the shipping DLL is
#                                      loaded under Wine too
set -euo pipefail
route="${1:-}"
packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libtinyxml-dev libpng-dev locales)
if [ "$route" = "fuzz" ]; then
  packages+=(clang libclang-rt-dev)
elif [ "$route" = windows ] || [ "$route" = windows-ship ]; then
  packages+=(g++-mingw-w64-x86-64-posix wine64 googletest dpkg-dev libz-mingw-w64-dev procps)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# TinyXML for Windows is built from Debian's source package: apt needs a
# deb-src entry, made from the deb entries of the system's own sources.
need_update=0
if [[ "$route" = windows* ]] && ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e '/^#/d' -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $sudo tee /etc/apt/sources.list.d/vellora-deb-src.sources >/dev/null
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $sudo tee /etc/apt/sources.list.d/vellora-deb-src.list >/dev/null
  fi
  need_update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# Tests of number formatting need a locale whose decimal separator is a comma.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
