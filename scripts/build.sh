#!/bin/sh
# Configures (once) and builds the whole tree into ./build (or $CORVANE_BUILD_DIR).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVANE_BUILD_DIR:-$top/build}
jobs=${CORVANE_JOBS:-$(nproc)}
# Let ccache share results between clones of the tree (CI builds a fresh clone).
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# -O1 without debug information keeps a cold build on a small machine short; configure a
# build folder of your own for a debugging build.
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DCMAKE_C_FLAGS_RELEASE=-O1
fi
cmake --build "$build" -j "$jobs"
