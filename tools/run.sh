#!/usr/bin/env bash
# Installs what is missing, builds, and starts KvelLbl on its embedded database.
# Arguments are passed to the program (a server address "host[:port]" runs it against a server).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh"
"$top/tools/build.sh"
exec "${KVEL_BUILD_DIR:-$top/build}/bin/KvelLbl" "$@"
