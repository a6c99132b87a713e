# One test executable per *_test.cpp file, so a broken test file never
# stops the rest of the suite from building.
#   vellora_add_tests(<prefix> LIBS <libs...>)
function(vellora_add_tests prefix)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  vellora_host_path(data_dir ${PROJECT_SOURCE_DIR}/tests/data)
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(src IN LISTS test_sources)
    get_filename_component(stem ${src} NAME_WE)
    set(target ${prefix}_${stem})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${target} PRIVATE VELLORA_TEST_DATA_DIR="${data_dir}")
    if(CMAKE_CROSSCOMPILING)
      vellora_add_emulated_test(${target} ${src} "VELLORA_TEST_DATA_DIR=${data_dir}")
    else()
      gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "VELLORA_TEST_DATA_DIR=${data_dir}")
    endif()
  endforeach()
endfunction()

# A path of this machine as the programs built here name it: unchanged for
# this machine, on Wine's drive Z: for Windows programs.
function(vellora_host_path out path)
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    set(${out} "Z:${path}" PARENT_SCOPE)
  else()
    set(${out} "${path}" PARENT_SCOPE)
  endif()
endfunction()

# A cross-built test program is one CTest test, run through the emulator
# (one start per program rather than one per test case keeps a Wine run
# short). Programs that set up the registry take turns: under Wine every
# program shares the one real registry of the prefix.
function(vellora_add_emulated_test target src environment)
  add_test(NAME ${target} COMMAND ${target})
  set(properties ENVIRONMENT "${environment}")
  get_property(fixture GLOBAL PROPERTY VELLORA_EMULATOR_FIXTURE)
  if(fixture)
    list(APPEND properties FIXTURES_REQUIRED ${fixture})
  endif()
  file(READ ${src} source)
  if(source MATCHES "registry\\(\\)" OR source MATCHES "temp_installation\\.h")
    list(APPEND properties RESOURCE_LOCK registry)
  endif()
  set_tests_properties(${target} PROPERTIES ${properties})
endfunction()

# What a product links to reach Windows and its C runtime: the Windows
# stand-in, or, in the plug-in as it ships (VELLORA_SHIPPING), Windows
# itself, whose libraries the toolchain links by default.
function(vellora_link_windows target)
  if(VELLORA_SHIPPING)
    target_compile_definitions(${target} PUBLIC VELLORA_SHIPPING)
  else()
    target_link_libraries(${target} PUBLIC win_standin)
  endif()
endfunction()
