#!/usr/bin/env bash
# Fuzzes the RTF reader and writer for a bounded time with the shared RTF files as
# seeds (see libfuzzer.sh).
set -euo pipefail
# shellcheck source=tests/fuzz/libfuzzer.sh
source "$(dirname "${BASH_SOURCE[0]}")/libfuzzer.sh"

kv_fuzz_start rtf
kv_fuzz_compile "Qt6Core Qt6Gui" -I"$root/src/formats" \
  "$root/src/formats/rtf/RtfReader.cpp" "$root/src/formats/rtf/RtfWriter.cpp" "$root/tests/fuzz/fuzz_rtf.cpp"
cp "$fixtures_root"/rtf/*.rtf "$work/corpus/"
kv_fuzz_run RTF "${KV_FUZZ_SECONDS:-45}" 65536
