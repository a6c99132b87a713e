#!/usr/bin/env bash
# Builds the libraries the Windows build links, from Debian's own sources,
# into a folder of the build tree (include/, lib/):
#   GoogleTest from the googletest package's source folder,
#   TinyXML and libpng from Debian's source packages, with Debian's patches
#   applied (zlib comes from Debian's libz-mingw-w64-dev).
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

# Unpacks Debian's source package $1 into $out/src/$1. A mirror may list a
# version it no longer serves: then each older listed version is tried.
unpack_source() {
  local package=$1 folder="$out/src/$1-package"
  rm -rf "$out/src/$package" "$folder"
  mkdir -p "$folder"
  local fetched=0
  (cd "$folder" && apt-get source --download-only "$package" >/dev/null 2>&1) && fetched=1
  if [ $fetched -eq 0 ]; then
    for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -rV); do
      rm -f "$folder"/*
      (cd "$folder" && apt-get source --download-only "$package=$version" >/dev/null 2>&1) && { fetched=1; break; }
    done
  fi
  if [ $fetched -eq 0 ]; then
    echo "Debian's source package $package did not download: is there a deb-src entry? (scripts/install-deps.sh windows)" >&2
    exit 1
  fi
  dpkg-source --no-check -x "$folder"/*.dsc "$out/src/$package" >/dev/null
}

if [ ! -f "$out/lib/libtinyxml.a" ]; then
  unpack_source tinyxml
  src="$out/src/tinyxml"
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

if [ ! -f "$out/lib/libpng.a" ]; then
  unpack_source libpng1.6
  src="$out/src/libpng1.6"
  # The library's own sources with its prebuilt default configuration (no
  # hardware-specific code), as a static library.
  cp "$src/scripts/pnglibconf.h.prebuilt" "$src/pnglibconf.h"
  objects=()
  for unit in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans \
              pngwio pngwrite pngwtran pngwutil; do
    "$triple-gcc-posix" -O2 -I"$src" -c "$src/$unit.c" -o "$src/$unit.o"
    objects+=("$src/$unit.o")
  done
  rm -f "$out/lib/libpng.a"
  "$triple-ar" rcs "$out/lib/libpng.a" "${objects[@]}"
  install -m 644 "$src/png.h" "$src/pngconf.h" "$src/pnglibconf.h" "$out/include/"
fi
