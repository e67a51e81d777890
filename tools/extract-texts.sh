#!/usr/bin/env bash
# Extracts every text marked for translation from the sources into a catalogue template on standard
# output (or into the file given). The marks: tr("..."), QCoreApplication::translate(context, "..."),
# QT_TR_NOOP("...") and QT_TRANSLATE_NOOP(context, "...").
#
#   tools/extract-texts.sh [FILE]     the template
#   tools/extract-texts.sh --missing  the marked texts that locale/fr.po lacks, as entries to append to it
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

extract() {
  local files
  files=$(find utility core labels inventory sales app -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
  xgettext --from-code=UTF-8 --language=C++ --no-wrap --sort-output --omit-header \
    -k -ktr:1 -ktranslate:2 -kQT_TR_NOOP:1 -kQT_TRANSLATE_NOOP:2 -o - $files | sed '/^#:/d'
}

if [[ "${1:-}" == "--missing" ]]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  extract >"$tmp/Kvel.pot"
  # The template's entries whose text the French catalogue does not hold.
  msgcomm --no-wrap --unique --omit-header "$tmp/Kvel.pot" locale/fr.po -o "$tmp/unique.po" 2>/dev/null || true
  if [[ -s "$tmp/unique.po" ]]; then
    msgcomm --no-wrap --more-than=1 --omit-header "$tmp/Kvel.pot" "$tmp/unique.po" -o - 2>/dev/null | sed '/^#:/d'
  fi
  exit 0
fi

out=${1:-/dev/stdout}
extract >"$out"
