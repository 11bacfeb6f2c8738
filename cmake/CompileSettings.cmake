# The one compile configuration of every target the project builds (linked by all of them through
# link_libraries in the top-level CMakeLists.txt): language level, warnings, Qt's macros against
# implicit string conversions, and the helpers that define platform layers and precompiled headers.

add_library(velmora_compile_settings INTERFACE)
target_compile_features(velmora_compile_settings INTERFACE cxx_std_20)
target_compile_options(velmora_compile_settings INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wshadow -Wold-style-cast -Wnon-virtual-dtor
                            -Woverloaded-virtual>
  $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Wshadow>)
# Every conversion between bytes and text in the product names its encoding; tests, whose
# expectations are written as plain literals, set the target property VELMORA_TEST_CODE.
target_compile_definitions(velmora_compile_settings INTERFACE
  $<$<NOT:$<BOOL:$<TARGET_PROPERTY:VELMORA_TEST_CODE>>>:QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT>)

# Remembered in the cache, so a later reconfigure outside CI keeps warnings as errors.
if(DEFINED ENV{CI})
  set(VELMORA_WERROR ON CACHE BOOL "Treat compiler warnings as errors")
endif()
if(VELMORA_WERROR)
  target_compile_options(velmora_compile_settings INTERFACE -Werror)
endif()

# Only names of targets may be linked: a misspelt library fails the configure step.
set(CMAKE_LINK_LIBRARIES_ONLY_TARGETS ON)

# Headers that nearly every file of a target includes, compiled once per target.
set(VELMORA_PCH_CORE <QString> <QStringList> <QList> <QHash> <QByteArray> <QObject> <QPointer>
    <QJsonArray> <QJsonObject> <QJsonValue> <QUrl> <functional> <memory> <optional>)
set(VELMORA_PCH_COROUTINES <QCoro/QCoroTask>)
set(VELMORA_PCH_WIDGETS <QWidget> <QLabel> <QPushButton> <QBoxLayout> <QPainter>)
set(VELMORA_PCH_TESTS <gtest/gtest.h> <gmock/gmock.h> <QTest>)

# velmora_precompile(<target> [COROUTINES] [WIDGETS] [TESTS])
function(velmora_precompile target)
  cmake_parse_arguments(ARG "COROUTINES;WIDGETS;TESTS" "" "" ${ARGN})
  set(headers ${VELMORA_PCH_CORE})
  if(ARG_COROUTINES OR ARG_TESTS)
    list(APPEND headers ${VELMORA_PCH_COROUTINES})
  endif()
  if(ARG_WIDGETS)
    list(APPEND headers ${VELMORA_PCH_WIDGETS})
  endif()
  if(ARG_TESTS)
    list(APPEND headers ${VELMORA_PCH_TESTS})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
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
  set(kinds)
  if(ARG_WIDGETS)
    list(APPEND kinds WIDGETS)
  endif()
  if("QCoro6::Core" IN_LIST ARG_PUBLIC OR "QCoro6::Core" IN_LIST ARG_PRIVATE
     OR "velmora_app_services" IN_LIST ARG_PUBLIC)
    list(APPEND kinds COROUTINES)
  endif()
  velmora_precompile(${target} ${kinds})
endfunction()
