#!/usr/bin/env bash
# Makes a program folder holding a small shop with posted sales, to try the till on:
#   tools/seed-sales.sh <folder>
# then start the program on it:  KVEL_HOME=<folder> KVEL_BUILD_DIR=build-v3 ./tools/run.sh
# The seed program is built in $KVEL_BUILD_DIR (default build/) when it is not there yet.
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 <folder>" >&2
  exit 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KVEL_BUILD_DIR:-$top/build}
case "$build" in /*) ;; *) build=$top/$build ;; esac
if [ ! -x "$build/bin/KvelSeedSales" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target KvelSeedSales >/dev/null
fi
mkdir -p "$1"
exec "$build/bin/KvelSeedSales" "$1"
