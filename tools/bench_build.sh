# What the benchmarks written in bash share (sourced, not run): the build they measure.
# VELMORA_BENCH_BUILD names its folder, build/release unless set; a folder that holds no build
# yet is configured as a Release build. `bench_build TARGET...` sets $build and builds the
# targets there (CMAKE_BUILD_PARALLEL_LEVEL sets how many jobs).
bench_build() {
  build="${VELMORA_BENCH_BUILD:-$root/build/release}"
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$build" --target "$@" >/dev/null
}
