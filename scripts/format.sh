#!/usr/bin/env bash
# Applies the repository's .clang-format to every C++ file in the tree; with --check, changes
# nothing and fails on the first file that is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(-i)
[ "${1:-}" = "--check" ] && mode=(--dry-run --Werror)
git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r clang-format "${mode[@]}"
