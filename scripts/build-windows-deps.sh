#!/usr/bin/env bash
# Builds the libraries the Windows build links, from Debian's own sources,
# into a folder of the build tree (include/, lib/):
#   GoogleTest from the googletest package's source folder,
#   TinyXML from Debian's source package, with Debian's patches applied.
#   scripts/build-windows-deps.sh <output folder> <toolchain file>
set -euo pipefail
out=$(realpath -m "$1")
toolchain=$(realpath "$2")
triple=x86_64-w64-mingw32
mkdir -p "$out/include" "$out/lib" "$out/src"

if [ ! -f "$out/lib/libgtest.a" ]; then
  cmake -S /usr/src/googletest -B "$out/src/googletest-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$out" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON >/dev/null
  cmake --build "$out/src/googletest-build" -j "${VELLORA_DEPS_JOBS:-4}"
  cmake --install "$out/src/googletest-build" >/dev/null
fi

if [ ! -f "$out/lib/libtinyxml.a" ]; then
  src="$out/src/tinyxml"
  rm -rf "$src" "$out/src/tinyxml-package"
  mkdir -p "$out/src/tinyxml-package"
  (cd "$out/src/tinyxml-package" && apt-get source --download-only tinyxml >/dev/null 2>&1) || {
    echo "TinyXML's Debian source package did not download: is there a deb-src entry? (scripts/install-deps.sh windows)" >&2
    exit 1
  }
  dpkg-source --no-check -x "$out"/src/tinyxml-package/tinyxml_*.dsc "$src" >/dev/null
  # As Debian's rules build it: the STL interface, three objects.
  objects=()
  for unit in tinyxml tinyxmlparser tinyxmlerror; do
    "$triple-g++-posix" -O2 -DTIXML_USE_STL -c "$src/$unit.cpp" -o "$src/$unit.o"
    objects+=("$src/$unit.o")
  done
  rm -f "$out/lib/libtinyxml.a"
  "$triple-ar" rcs "$out/lib/libtinyxml.a" "${objects[@]}"
  install -m 644 "$src/tinyxml.h" "$out/include/tinyxml.h"
fi
