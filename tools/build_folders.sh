# How the tools configure their build folders (sourced, not run): tools/test, tools/run and
# tools/bench-build-cache configure alike, so that each folder and each clone reuses the others'
# compiles through the compiler cache. The tests and the application build the same way (Release,
# which carries the debugger's symbols); only the sanitized tests build apart. Both use $root.

# configure_tests_build FOLDER SANITIZE(ON|OFF) BACKEND_DIR
configure_tests_build() {
  local build_type=Release
  [[ "$2" == ON ]] && build_type=Debug
  cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
    -DVELMORA_TEST_BACKEND_DIR="$3" -DVELMORA_SANITIZE="$2" >/dev/null
}

# configure_app_build FOLDER BACKEND_URL PUBLISHABLE_KEY: the application of tools/run, whose
# backend also serves the website's page (so the links the application gives lead there).
configure_app_build() {
  cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVELMORA_BACKEND_URL="$2" -DVELMORA_PUBLISHABLE_KEY="$3" -DVELMORA_WEBSITE_ORIGIN="$2" \
    >/dev/null
}
