#!/usr/bin/env bash
# Refreshes i18n/orv_en.ts from the texts marked with ORV_TEXT: new texts appear unfinished (the
# build then fails until they get their English form), removed ones are dropped.
# Usage: scripts/update-translations.sh [TS_FILE]   (default: i18n/orv_en.ts)
set -euo pipefail
cd "$(dirname "$0")/.."
ts=${1:-i18n/orv_en.ts}
lupdate=$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)
"$lupdate" -silent -tr-function-alias QT_TRANSLATE_NOOP+=ORV_TEXT -locations none -no-obsolete \
  -source-language zh_CN -target-language en -extensions cpp,h \
  platform wave ui pulse wireless kestrow zintra tools -ts "$ts"
