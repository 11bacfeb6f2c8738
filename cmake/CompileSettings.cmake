# The one compile configuration of every target the project builds (linked by all of them through
# link_libraries in the top-level CMakeLists.txt): language level, warnings, Qt's macros against
# implicit string conversions, and the helpers that define platform layers and precompiled headers.

add_library(velmora_compile_settings INTERFACE)
target_compile_features(velmora_compile_settings INTERFACE cxx_std_20)
target_compile_options(velmora_compile_settings INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wshadow -Wold-style-cast -Wnon-virtual-dtor
                            -Woverloaded-virtual>
  $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Wshadow>
  # The compiler cache takes compiles that use a precompiled header only when the header holds no
  # time stamp (cmake/cached_compile).
  "SHELL:-Xclang -fno-pch-timestamp")
# Every conversion between bytes and text in the product names its encoding; tests, whose
# expectations are written as plain literals, set the target property VELMORA_TEST_CODE.
target_compile_definitions(velmora_compile_settings INTERFACE
  $<$<NOT:$<BOOL:$<TARGET_PROPERTY:VELMORA_TEST_CODE>>>:QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT>)

# One optimised build, with the debugger's symbols, for the tests (tools/test) and the application
# (tools/run, the benchmarks): every compile of the one is the other's through the compiler cache,
# and the tests run the code the application runs. Set here, over whatever a build folder's cache
# holds. The sanitized build (tools/test --sanitize) is a Debug build of its own.
set(CMAKE_C_FLAGS_RELEASE "-O2 -g -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -g -DNDEBUG")

# Warnings are errors in every build, a developer's as CI's: one set of flags, so that each reuses
# the other's compiles through the compiler cache.
target_compile_options(velmora_compile_settings INTERFACE -Werror)

# tools/test --sanitize: AddressSanitizer and UndefinedBehaviorSanitizer in every target, with the
# runtime as one shared library so the layers still link with every symbol resolved.
option(VELMORA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VELMORA_SANITIZE)
  set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined -shared-libsan)
  target_compile_options(velmora_compile_settings INTERFACE ${sanitizers} -fno-omit-frame-pointer)
  target_link_options(velmora_compile_settings INTERFACE ${sanitizers})
endif()

# Only names of targets may be linked: a misspelt library fails the configure step.
set(CMAKE_LINK_LIBRARIES_ONLY_TARGETS ON)

# Precompiled headers: the Qt and test-framework headers nearly every file includes, compiled
# once per kind of target and shared by all targets of that kind (their flags are the same).
set(VELMORA_PCH_CORE <QString> <QStringList> <QList> <QHash> <QByteArray> <QObject> <QPointer>
    <QJsonArray> <QJsonObject> <QJsonValue> <QUrl> <QCoro/QCoroTask> <functional> <memory>
    <optional>)
set(VELMORA_PCH_WIDGETS ${VELMORA_PCH_CORE} <QWidget> <QLabel> <QPushButton> <QBoxLayout>
    <QPainter>)
set(VELMORA_PCH_TESTS ${VELMORA_PCH_WIDGETS} <gtest/gtest.h> <gmock/gmock.h>)

# The targets that compile the shared headers; call after link_libraries(velmora_compile_settings).
function(velmora_precompile_donors)
  set(stub ${CMAKE_BINARY_DIR}/generated/velmora_pch_stub.cpp)
  file(WRITE ${stub} "// Compiles the shared precompiled headers.\n")
  add_library(velmora_pch_core OBJECT ${stub})
  # The fewest Qt modules: a header compiled with a module's macro defined (QT_NETWORK_LIB, ...)
  # serves only targets that define it too.
  target_link_libraries(velmora_pch_core PRIVATE Qt6::Core QCoro6::Core)
  target_precompile_headers(velmora_pch_core PRIVATE ${VELMORA_PCH_CORE})
  add_library(velmora_pch_widgets OBJECT ${stub})
  target_link_libraries(velmora_pch_widgets PRIVATE Qt6::Widgets QCoro6::Core)
  target_precompile_headers(velmora_pch_widgets PRIVATE ${VELMORA_PCH_WIDGETS})
  # Tests are built as position-independent executables, without Qt's string-cast macros.
  add_library(velmora_pch_tests OBJECT ${stub})
  target_link_libraries(velmora_pch_tests PRIVATE GTest::gtest GTest::gmock Qt6::Widgets
                        QCoro6::Core)
  set_target_properties(velmora_pch_tests PROPERTIES
    VELMORA_TEST_CODE ON POSITION_INDEPENDENT_CODE OFF)
  target_precompile_headers(velmora_pch_tests PRIVATE ${VELMORA_PCH_TESTS})
endfunction()

# velmora_precompile(<target> CORE|WIDGETS|TESTS)
function(velmora_precompile target kind)
  string(TOLOWER ${kind} donor)
  target_precompile_headers(${target} REUSE_FROM velmora_pch_${donor})
  # The shared header's own includes must be found without it too: the compiler cache reads a
  # file through the preprocessor, which sees the header as text, before it stores the object.
  target_include_directories(${target} SYSTEM PRIVATE
    $<TARGET_PROPERTY:QCoro6::Core,INTERFACE_INCLUDE_DIRECTORIES>)
  if(NOT kind STREQUAL "CORE")
    target_include_directories(${target} SYSTEM PRIVATE
      $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
  endif()
  if(kind STREQUAL "TESTS")
    target_include_directories(${target} SYSTEM PRIVATE
      $<TARGET_PROPERTY:GTest::gmock,INTERFACE_INCLUDE_DIRECTORIES>)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  endif()
endfunction()

# velmora_layer(<target> [WIDGETS] [PUBLIC deps...] [PRIVATE deps...])
# A shared library of the application: found from the source root, loaded from data/ beside its
# peers, and linked with every symbol resolved, so a layer cannot use what it does not link.
function(velmora_layer target)
  cmake_parse_arguments(ARG "WIDGETS" "" "PUBLIC;PRIVATE" ${ARGN})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
  set_target_properties(${target} PROPERTIES BUILD_RPATH "$ORIGIN")
  if(ARG_WIDGETS)
    velmora_precompile(${target} WIDGETS)
  elseif("QCoro6::Core" IN_LIST ARG_PUBLIC OR "QCoro6::Core" IN_LIST ARG_PRIVATE)
    velmora_precompile(${target} CORE)
  endif()
endfunction()
