#!/usr/bin/env bash
# Fuzzes the workbook readers for a bounded time with the shared workbooks as seeds
# (see libfuzzer.sh): the .xlsx reader in the fuzzing process, the .xls reader's
# side in it too, with FreeXL in its velvora-xls process beside (uninstrumented: a
# crash there must only refuse the file).
set -euo pipefail
# shellcheck source=tests/fuzz/libfuzzer.sh
source "$(dirname "${BASH_SOURCE[0]}")/libfuzzer.sh"

kv_fuzz_start sheet
formats="$root/src/formats"
clang++ -std=c++20 -O1 "$formats/sheet/velvora_xls.cpp" -lfreexl -o "$work/velvora-xls"
kv_fuzz_compile Qt6Core -fsanitize=float-cast-overflow -I"$formats" -DKV_XLS_READER="\"$work/velvora-xls\"" -DKV_BUILD_TREE="\"$work\"" \
  "$formats/sheet/Sheet.cpp" "$formats/sheet/SheetText.cpp" "$formats/sheet/XlsSheet.cpp" "$formats/xlsx/XlsxReader.cpp" \
  "$formats/xlsx/XmlScanner.cpp" "$root/tests/fuzz/fuzz_sheet.cpp" -lz
cp "$fixtures_root"/xlsx/*.xls "$fixtures_root"/xlsx/*.xlsx "$work/corpus/" 2>/dev/null || true
# Inputs that once failed: FreeXL's over-read and crash, a dimension of 1.7 billion rows.
cp "$root"/tests/fuzz/seeds/sheet/* "$work/corpus/"
# The target's input file goes into the work folder, removed at the end.
export TMPDIR="$work"
kv_fuzz_run Workbook "${KV_FUZZ_SECONDS:-30}" 65536
