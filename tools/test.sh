#!/usr/bin/env bash
# Installs what is missing (test oracles and PostgreSQL included), builds, starts a throwaway
# PostgreSQL cluster and runs every test. The cluster is removed afterwards, also when tests fail.
# Here every reading tool is installed and the cluster runs, so a test that skipped a check fails the
# run like a test that failed; the skipped tests are named at the end.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh" --tests
"$top/tools/build.sh"
build=${KVEL_BUILD_DIR:-$top/build}
jobs=$(nproc 2>/dev/null || echo 2)
log=$(mktemp /tmp/kvel-test.XXXXXX)
trap 'rm -f "$log"' EXIT
status=0
"$top/tools/pg-cluster.sh" run -- \
  ctest --test-dir "$build" --output-on-failure --parallel "$jobs" "$@" 2>&1 | tee "$log" || status=$?
skipped=$(grep -E '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log" || true)
if [[ -n "$skipped" ]]; then
  echo
  echo "FAILED: these tests skipped checks (every tool and the PostgreSQL cluster are here, so a skip is a fault):"
  echo "$skipped"
  echo "Run one with its output (ctest --test-dir build -R NAME -V) to see the SKIP lines and their reasons."
  [[ $status -ne 0 ]] || status=1
fi
exit $status
