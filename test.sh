#!/usr/bin/env bash
# Installs what is missing, builds, starts a Firebird server on 127.0.0.1 for the
# multi-user tests, runs every test and stops the server again.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"

kv_install_packages
kv_build

trap kv_stop_test_server EXIT
kv_start_test_server
export QT_QPA_PLATFORM=offscreen

cd "$KV_BUILD"
ctest --output-on-failure -j2 --timeout 600
