#!/usr/bin/env bash
# Fails when a text marked with ORV_TEXT has no English form in i18n/orv_en.ts, or when the .ts
# holds texts the sources no longer have: refresh it with scripts/update-translations.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp i18n/orv_en.ts "$tmp/orv_en.ts"
scripts/update-translations.sh "$tmp/orv_en.ts" >/dev/null 2>&1
lrelease=$(command -v lrelease || echo /usr/lib/qt6/bin/lrelease)
report=$("$lrelease" "$tmp/orv_en.ts" -qm "$tmp/orv_en.qm")
if ! grep -q ' 0 unfinished' <<<"$report"; then
  echo "Texts without an English form (add them to i18n/orv_en.ts):" >&2
  grep -B1 'type="unfinished"' "$tmp/orv_en.ts" | grep '<source>' >&2 || true
  exit 1
fi
if ! cmp -s i18n/orv_en.ts "$tmp/orv_en.ts"; then
  echo "i18n/orv_en.ts is out of date; run scripts/update-translations.sh:" >&2
  diff i18n/orv_en.ts "$tmp/orv_en.ts" >&2 || true
  exit 1
fi
echo "translations: every text has its English form"
