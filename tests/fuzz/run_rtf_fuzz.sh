#!/usr/bin/env bash
# Builds the RTF reader and writer with clang's libFuzzer and AddressSanitizer (the
# main build uses g++), then fuzzes them for a bounded time with the shared RTF
# files as seeds. Fails on a crash, a sanitizer report, a hang or a leak; a failing
# input is kept in KV_FUZZ_ARTIFACTS (default: the current folder).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
seconds="${KV_FUZZ_SECONDS:-45}"
fixtures="${KV_SHARED_FIXTURES:-$root/../shared/fixtures}/rtf"
artifacts="${KV_FUZZ_ARTIFACTS:-$PWD}"

if ! command -v clang++ >/dev/null; then
  echo "clang++ bulunamadı: scripts/common.sh paketleri kurar (clang)." >&2
  exit 1
fi

work="$(mktemp -d /tmp/kv-fuzz-rtf.XXXXXX)"
trap 'rm -rf "$work"' EXIT

# shellcheck disable=SC2207
qt_cflags=($(pkg-config --cflags Qt6Core Qt6Gui))
# shellcheck disable=SC2207
qt_libs=($(pkg-config --libs Qt6Core Qt6Gui))
clang++ -std=c++20 -g -O1 -fPIC \
  -fsanitize=fuzzer,address,signed-integer-overflow,shift,bounds,null -fno-sanitize-recover=all \
  -DQT_NO_CAST_FROM_ASCII -DQT_NO_CAST_TO_ASCII -DQT_NO_CAST_FROM_BYTEARRAY -DQT_NO_KEYWORDS \
  -I"$root/src/formats" "${qt_cflags[@]}" \
  "$root/src/formats/rtf/RtfReader.cpp" "$root/src/formats/rtf/RtfWriter.cpp" "$root/tests/fuzz/fuzz_rtf.cpp" \
  "${qt_libs[@]}" -o "$work/fuzz_rtf"

mkdir -p "$work/corpus" "$artifacts"
cp "$fixtures"/*.rtf "$work/corpus/"

# A fixed seed: the same run finds the same inputs as far as the time allows.
status=0
"$work/fuzz_rtf" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 -artifact_prefix="$artifacts/fuzz-rtf-" "$work/corpus" >"$work/log" 2>&1 || status=$?
executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")"
if [ "$status" -ne 0 ]; then
  tail -n 60 "$work/log"
  echo "RTF fuzz FAILED after ${executions:-?} executions (exit $status)" >&2
  exit "$status"
fi
echo "RTF fuzz passed: ${executions:-?} executions in ${seconds} s"
