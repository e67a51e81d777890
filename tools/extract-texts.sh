#!/usr/bin/env bash
# Extracts every text marked for translation from the sources into a catalogue template on standard
# output (or into the file given). The marks: tr("..."), QCoreApplication::translate(context, "..."),
# QT_TR_NOOP("...") and QT_TRANSLATE_NOOP(context, "...").
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-/dev/stdout}
cd "$top"
files=$(find utility core labels inventory sales app -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
xgettext --from-code=UTF-8 --language=C++ --no-wrap --sort-output --omit-header \
  -k -ktr:1 -ktranslate:2 -kQT_TR_NOOP:1 -kQT_TRANSLATE_NOOP:2 -o - $files | sed '/^#:/d' >"$out"
