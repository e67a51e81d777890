#!/usr/bin/env bash
# Installs what is missing (test oracles and PostgreSQL included), builds, starts a throwaway
# PostgreSQL cluster and runs every test. The cluster is removed afterwards, also when tests fail.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh" --tests
"$top/tools/build.sh"
build=${KVEL_BUILD_DIR:-$top/build}
jobs=$(nproc 2>/dev/null || echo 2)
exec "$top/tools/pg-cluster.sh" run -- \
  ctest --test-dir "$build" --output-on-failure --parallel "$jobs" "$@"
