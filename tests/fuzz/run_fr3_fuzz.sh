#!/usr/bin/env bash
# Builds the layout (.fr3) reader and writer and the expression evaluator with clang's
# libFuzzer and AddressSanitizer (the main build uses g++), then fuzzes them for a
# bounded time with the shared layout files as seeds. Fails on a crash, a sanitizer
# report, a hang or a leak; a failing input is kept in KV_FUZZ_ARTIFACTS (default:
# the current folder).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
seconds="${KV_FUZZ_SECONDS:-30}"
fixtures="${KV_SHARED_FIXTURES:-$root/../shared/fixtures}/fr3"
artifacts="${KV_FUZZ_ARTIFACTS:-$PWD}"

if ! command -v clang++ >/dev/null; then
  echo "clang++ bulunamadı: scripts/common.sh paketleri kurar (clang)." >&2
  exit 1
fi

work="$(mktemp -d /tmp/kv-fuzz-fr3.XXXXXX)"
trap 'rm -rf "$work"' EXIT

# shellcheck disable=SC2207
qt_cflags=($(pkg-config --cflags Qt6Core))
# shellcheck disable=SC2207
qt_libs=($(pkg-config --libs Qt6Core))
report="$root/src/report"
clang++ -std=c++20 -g -O1 -fPIC \
  -fsanitize=fuzzer,address,signed-integer-overflow,shift,bounds,null,float-cast-overflow -fno-sanitize-recover=all \
  -DQT_NO_CAST_FROM_ASCII -DQT_NO_CAST_TO_ASCII -DQT_NO_CAST_FROM_BYTEARRAY -DQT_NO_KEYWORDS \
  -I"$root/src" "${qt_cflags[@]}" \
  "$report/Layout.cpp" "$report/LayoutXml.cpp" "$report/DelphiStream.cpp" "$report/Expression.cpp" \
  "$report/Formatting.cpp" "$root/src/data/DisplayStyles.cpp" "$root/tests/fuzz/fuzz_fr3.cpp" \
  "${qt_libs[@]}" -o "$work/fuzz_fr3"

mkdir -p "$work/corpus" "$artifacts"
cp "$fixtures"/*.fr3 "$fixtures"/*.FR3 "$work/corpus/" 2>/dev/null || true
if [ -z "$(ls -A "$work/corpus")" ]; then
  echo "Tohum dosyası yok: $fixtures" >&2
  exit 1
fi

# A fixed seed: the same run finds the same inputs as far as the time allows.
status=0
"$work/fuzz_fr3" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=131072 \
  -print_final_stats=1 -artifact_prefix="$artifacts/fuzz-fr3-" "$work/corpus" >"$work/log" 2>&1 || status=$?
executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")"
if [ "$status" -ne 0 ]; then
  tail -n 60 "$work/log"
  echo "Layout fuzz FAILED after ${executions:-?} executions (exit $status)" >&2
  exit "$status"
fi
echo "Layout fuzz passed: ${executions:-?} executions in ${seconds} s"
