# ccache for every compile of every build folder (tools/run, tools/test, a benchmark's, a
# developer's own), through one launcher that carries its settings, whatever shell started the
# build; cached_compile says how a second folder or clone reuses the first one's work.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(VELMORA_CCACHE_LAUNCHER ${CMAKE_SOURCE_DIR}/cmake/cached_compile ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${VELMORA_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${VELMORA_CCACHE_LAUNCHER})
endif()
# The launcher as one argument of an ExternalProject's CMAKE_ARGS, given with LIST_SEPARATOR |.
string(REPLACE ";" "|" VELMORA_CCACHE_LAUNCHER_ARG "${VELMORA_CCACHE_LAUNCHER}")
