#!/usr/bin/env bash
# Builds the exchange-file readers and their fuzz test with AddressSanitizer and UndefinedBehaviorSanitizer
# in a build folder of their own (build-sanitize/, or $KVEL_SANITIZE_DIR) and runs the test there.
#   tools/sanitize-exchange.sh [-jN]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KVEL_SANITIZE_DIR:-$top/build-sanitize}
jobs=${1:--j4}
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" "$jobs" --target tst_exchange_fuzz tst_exchange
cd "$build"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
# Qt and the SQL drivers are not built with the sanitizer: their allocations are not leaks of ours.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The tests' sqlite3 client loads the collation extension of this build, which is built with the sanitizer
# too: the sanitizer's run-time must then come first in the client as well.
LD_PRELOAD=$("${CXX:-c++}" -print-file-name=libasan.so)
export LD_PRELOAD
./bin/tst_exchange_fuzz
./bin/tst_exchange
