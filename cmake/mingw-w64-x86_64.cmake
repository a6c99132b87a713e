# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix threads),
# and runs what it builds under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELLORA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELLORA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELLORA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELLORA_MINGW_TRIPLE}-windres)

# Dependencies built from Debian's sources land in the build tree
# (cmake/VelloraWindows.cmake); the rest comes from the MinGW sysroot.
set(CMAKE_FIND_ROOT_PATH /usr/${VELLORA_MINGW_TRIPLE} ${CMAKE_BINARY_DIR}/deps)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program and DLL carries its own C++ runtime, as a plug-in loaded by
# Creo must: no libstdc++ or winpthread DLL to find at run time. A DLL
# without export marks exports its own functions, never those of the
# static libraries inside it (the runtime's would clash in its users).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -Wl,--exclude-libs,ALL")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -Wl,--exclude-libs,ALL")
