# Shared by the run_*_fuzz.sh scripts: build a fuzz target with clang's libFuzzer and
# sanitizers (the main build uses g++), seed it and run it for a bounded time. A run
# fails on a crash, a sanitizer report, a hang or a leak; a failing input is kept in
# KV_FUZZ_ARTIFACTS (default: the current folder).
# shellcheck shell=bash

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
fixtures_root="${KV_SHARED_FIXTURES:-$root/../shared/fixtures}"
artifacts="${KV_FUZZ_ARTIFACTS:-$PWD}"

if ! command -v clang++ >/dev/null; then
  echo "clang++ bulunamadı: scripts/common.sh paketleri kurar (clang)." >&2
  exit 1
fi

# kv_fuzz_start NAME: a work folder of its own, removed on exit.
kv_fuzz_start() {
  fuzz_name="$1"
  work="$(mktemp -d "/tmp/kv-fuzz-$fuzz_name.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/corpus" "$artifacts"
}

# kv_fuzz_compile PKG_MODULES CLANG_ARGS...: the target as $work/fuzz, with Qt's
# flags for the given pkg-config modules and the program's strict string defines.
kv_fuzz_compile() {
  local modules="$1"
  shift
  local qt_cflags qt_libs
  # shellcheck disable=SC2086
  qt_cflags="$(pkg-config --cflags $modules)"
  # shellcheck disable=SC2086
  qt_libs="$(pkg-config --libs $modules)"
  # shellcheck disable=SC2086
  clang++ -std=c++20 -g -O1 -fPIC \
    -fsanitize=fuzzer,address,signed-integer-overflow,shift,bounds,null -fno-sanitize-recover=all \
    -DQT_NO_CAST_FROM_ASCII -DQT_NO_CAST_TO_ASCII -DQT_NO_CAST_FROM_BYTEARRAY -DQT_NO_KEYWORDS \
    $qt_cflags "$@" $qt_libs -o "$work/fuzz"
}

# kv_fuzz_run LABEL SECONDS MAX_LEN: fuzzes from the seeds in $work/corpus.
kv_fuzz_run() {
  local label="$1" seconds="$2" max_len="$3"
  if [ -z "$(ls -A "$work/corpus")" ]; then
    echo "Tohum dosyası yok: $fixtures_root" >&2
    exit 1
  fi
  # A fixed seed: the same run finds the same inputs as far as the time allows.
  local status=0 executions
  "$work/fuzz" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
    -print_final_stats=1 -artifact_prefix="$artifacts/fuzz-$fuzz_name-" "$work/corpus" >"$work/log" 2>&1 ||
    status=$?
  executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")"
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$work/log"
    echo "$label fuzz FAILED after ${executions:-?} executions (exit $status)" >&2
    exit "$status"
  fi
  echo "$label fuzz passed: ${executions:-?} executions in ${seconds} s"
}
