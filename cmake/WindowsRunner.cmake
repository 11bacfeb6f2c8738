# The Win32 host program (runner/windows): cross-built with mingw-w64 as a build of its own under
# this one, its tests run under Wine as part of this build's ctest run.
find_program(VELMORA_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(VELMORA_WINE wine)
if(NOT VELMORA_MINGW_CXX OR NOT VELMORA_WINE)
  message(FATAL_ERROR "The Windows runner needs mingw-w64 and Wine: run tools/setup")
endif()

include(ExternalProject)
set(VELMORA_WINDOWS_BUILD_DIR ${CMAKE_BINARY_DIR}/windows)
ExternalProject_Add(velmora_windows
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/runner/windows
  BINARY_DIR ${VELMORA_WINDOWS_BUILD_DIR}
  PREFIX ${CMAKE_BINARY_DIR}/windows-steps
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DVELMORA_DEEP_LINK_SCHEME=${VELMORA_DEEP_LINK_SCHEME}
    -DVELMORA_WEBSITE_ORIGIN=${VELMORA_WEBSITE_ORIGIN}
    -DCMAKE_C_COMPILER_LAUNCHER=${VELMORA_CCACHE_LAUNCHER_ARG}
    -DCMAKE_CXX_COMPILER_LAUNCHER=${VELMORA_CCACHE_LAUNCHER_ARG}
  LIST_SEPARATOR |
  # Its own build decides what is out of date.
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")

# ctest of this build also runs the tests of that build.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/windows_tests.cmake
     "subdirs(\"${VELMORA_WINDOWS_BUILD_DIR}\")\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
             ${CMAKE_CURRENT_BINARY_DIR}/windows_tests.cmake)
