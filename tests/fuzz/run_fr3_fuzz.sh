#!/usr/bin/env bash
# Fuzzes the layout (.fr3) reader and writer and the expression evaluator for a
# bounded time with the shared layout files as seeds (see libfuzzer.sh).
set -euo pipefail
# shellcheck source=tests/fuzz/libfuzzer.sh
source "$(dirname "${BASH_SOURCE[0]}")/libfuzzer.sh"

kv_fuzz_start fr3
report="$root/src/report"
kv_fuzz_compile Qt6Core -fsanitize=float-cast-overflow -I"$root/src" \
  "$report/Layout.cpp" "$report/LayoutXml.cpp" "$report/DelphiStream.cpp" "$report/Expression.cpp" \
  "$report/Formatting.cpp" "$root/src/data/DisplayStyles.cpp" "$root/tests/fuzz/fuzz_fr3.cpp"
cp "$fixtures_root"/fr3/*.fr3 "$fixtures_root"/fr3/*.FR3 "$work/corpus/" 2>/dev/null || true
kv_fuzz_run Layout "${KV_FUZZ_SECONDS:-30}" 131072
