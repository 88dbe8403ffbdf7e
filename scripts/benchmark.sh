#!/usr/bin/env bash
# Installs what is missing, builds the benchmark tool, starts a Firebird server on
# 127.0.0.1 (as ./test.sh does) for the line post part, runs
# build/bin/velvora-benchmark with the given options and stops the server again.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "$0")/common.sh"

kv_install_packages
kv_build RelWithDebInfo velvora-benchmark

trap kv_stop_test_server EXIT
kv_start_test_server

"$KV_BUILD/bin/velvora-benchmark" "$@"
