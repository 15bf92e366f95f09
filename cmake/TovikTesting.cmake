# GoogleTest from the system's sources, so that the cross build gets a
# Windows build of it too.
if(BUILD_TESTING)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  include(GoogleTest)
endif()

# Where the Windows test programs keep their Wine state, and the build as a
# Windows program sees it (Wine's drive Z: is the root of the host).
set(TOVIK_WINE_ENVIRONMENT
    "WINEDEBUG=-all" "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix"
    "TOVIK_BUILD_DIR=Z:${CMAKE_BINARY_DIR}")

# tovik_add_test(NAME SOURCES file... LIBS lib...)
# One GoogleTest executable. The native build registers each of its tests
# with CTest; the cross build registers the whole program, run under Wine
# (the toolchain's emulator), with the label wine-unit.
function(tovik_add_test name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(NOT CMAKE_CROSSCOMPILING)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "TOVIK_BUILD_DIR=${CMAKE_BINARY_DIR}")
  elseif(CMAKE_CROSSCOMPILING_EMULATOR)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES LABELS wine-unit
                         ENVIRONMENT "${TOVIK_WINE_ENVIRONMENT}")
  endif()
endfunction()
