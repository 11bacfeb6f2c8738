# Build-time settings of the application, compiled into a generated header.
set(VELMORA_BACKEND_URL "" CACHE STRING "Base URL of the backend (local or hosted)")
set(VELMORA_PUBLISHABLE_KEY "" CACHE STRING "Publishable (anon) client key of the backend")
set(VELMORA_WEBSITE_ORIGIN "https://velmora.app" CACHE STRING
    "Public website origin without a trailing slash: HTTPS, or HTTP on this machine (the local backend)")
set(VELMORA_DEEP_LINK_SCHEME "io.supabase.velmora" CACHE STRING "Deep-link URL scheme")
set(VELMORA_VERSION_TEXT "2.0.0+6" CACHE STRING "Version shown to users")

# Plain HTTP only where nothing leaves the machine: the local backend's own page stands in for the
# website when everything runs here (tools/run).
if(NOT VELMORA_WEBSITE_ORIGIN MATCHES "^https://[^/]+$" AND
   NOT VELMORA_WEBSITE_ORIGIN MATCHES "^http://(127\\.0\\.0\\.1|localhost)(:[0-9]+)?$")
  message(FATAL_ERROR "VELMORA_WEBSITE_ORIGIN must be an https origin, or http on 127.0.0.1 or "
                      "localhost, without a trailing slash")
endif()

configure_file(${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/velmora/build_settings.h @ONLY)
add_library(velmora_build_settings INTERFACE)
target_include_directories(velmora_build_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
