# The Windows build (preset "windows", cmake/mingw-w64-x86_64.cmake): its
# dependencies, built from Debian's sources into the build tree on first
# configure, and Wine as the way to run what it builds.

set(VELLORA_WINDOWS_DEPS ${CMAKE_BINARY_DIR}/deps)
if(NOT EXISTS ${VELLORA_WINDOWS_DEPS}/lib/libgtest.a OR NOT EXISTS ${VELLORA_WINDOWS_DEPS}/lib/libtinyxml.a OR
   NOT EXISTS ${VELLORA_WINDOWS_DEPS}/lib/libpng.a)
  message(STATUS "Building GoogleTest, TinyXML and libpng for Windows from Debian's sources")
  execute_process(
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/build-windows-deps.sh ${VELLORA_WINDOWS_DEPS} ${CMAKE_TOOLCHAIN_FILE}
    RESULT_VARIABLE deps_result)
  if(NOT deps_result EQUAL 0)
    message(FATAL_ERROR "Building the Windows dependencies failed")
  endif()
endif()
include_directories(SYSTEM ${VELLORA_WINDOWS_DEPS}/include)

# Programs and DLLs side by side, so every program finds the DLLs it links
# next to itself, as Windows looks for them.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# One Wine prefix and one persistent server for a whole test run.
set(VELLORA_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh ${VELLORA_WINE_PREFIX})

# Tests start the prefix and its server first and end the server last.
function(vellora_add_wine_fixture)
  add_test(NAME wine_prefix_start
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-server.sh start ${VELLORA_WINE_PREFIX})
  add_test(NAME wine_prefix_stop
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-server.sh stop ${VELLORA_WINE_PREFIX})
  set_tests_properties(wine_prefix_start PROPERTIES FIXTURES_SETUP wine)
  set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine)
  set_property(GLOBAL PROPERTY VELLORA_EMULATOR_FIXTURE wine)
endfunction()
