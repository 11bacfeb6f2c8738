# Writes OUTPUT, a C++ source that holds the files of the website tools/make-website made in
# SITE_DIR as byte arrays, with their names (paths below SITE_DIR), content types and a tag of
# their content (the start of its SHA-256), for the gateway to serve.
# Usage: cmake -DSITE_DIR=DIR -DOUTPUT=FILE -P embed_web_files.cmake
include(${CMAKE_CURRENT_LIST_DIR}/web_file_list.cmake)
velmora_made_site_files(paths ${SITE_DIR})
set(arrays "")
set(entries "")
set(index 0)
foreach(path IN LISTS paths)
  file(RELATIVE_PATH name ${SITE_DIR} ${path})
  if(name MATCHES "\\.html$")
    set(type "text/html; charset=utf-8")
  elseif(name MATCHES "\\.css$")
    set(type "text/css; charset=utf-8")
  elseif(name MATCHES "\\.js$")
    set(type "text/javascript; charset=utf-8")
  elseif(name MATCHES "\\.ttf$")
    set(type "font/ttf")
  elseif(name MATCHES "(^|/)LICENCE$")
    set(type "text/plain; charset=utf-8")
  else()
    message(FATAL_ERROR "The website holds ${name}, whose content type the gateway does not know")
  endif()
  file(SHA256 ${path} digest)
  string(SUBSTRING "${digest}" 0 32 tag)
  file(READ ${path} bytes HEX)
  string(LENGTH "${bytes}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
  string(APPEND arrays "const unsigned char file${index}[] = {${bytes}};\n")
  string(APPEND entries
         "    {\"${name}\", \"${type}\", \"${tag}\", {reinterpret_cast<const char*>(file${index}), ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.new "// Generated from the made website by embed_web_files.cmake. Do not edit.
#include \"web_files.h\"

namespace velmora::gateway {
namespace {
${arrays}} // namespace

const std::vector<WebFile>& webFiles() {
    static const std::vector<WebFile> files{
${entries}    };
    return files;
}

} // namespace velmora::gateway
")
# Rewritten only when it changes, so that an unchanged site compiles nothing again.
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
