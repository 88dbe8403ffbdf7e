#!/usr/bin/env bash
# Installs what is missing, builds, starts a Firebird server on 127.0.0.1 for the
# multi-user tests, runs every test and stops the server again.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"

kv_install_packages
kv_build

# --- Firebird server (no systemd here: started by hand as the firebird user) ---
STARTED_SERVER=0
SERVER_DIR="$(mktemp -d /tmp/kv-test-server.XXXXXX)"
server_running() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }
stop_server() {
  if [ "$STARTED_SERVER" = 1 ]; then
    if [ -f /run/firebird3.0/fbguard.pid ]; then
      kv_as_root kill "$(cat /run/firebird3.0/fbguard.pid)" 2>/dev/null || true
    fi
    kv_as_root pkill -u firebird -x firebird 2>/dev/null || true
  fi
  rm -rf "$SERVER_DIR"
  rm -rf "${KV_TEST_LOCK:-}"
}
trap stop_server EXIT

# The configured SYSDBA password for this run: generated, never built in.
SERVER_PASSWORD="$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16)"
if server_running; then
  echo "Firebird sunucusu zaten çalışıyor; parolası SYSDBA.password dosyasından okunuyor."
  # shellcheck disable=SC1091
  SERVER_PASSWORD="$(. /etc/firebird/3.0/SYSDBA.password && echo "$ISC_PASSWORD")"
else
  # Set the password in the security database before the server opens it.
  echo "alter user SYSDBA password '$SERVER_PASSWORD'; commit;" |
    kv_as_root env -u FIREBIRD_LOCK isql-fb -q -user SYSDBA /var/lib/firebird/3.0/system/security3.fdb >/dev/null
  kv_as_root sed -i "s/^ISC_PASSWORD=.*/ISC_PASSWORD=\"$SERVER_PASSWORD\"/" /etc/firebird/3.0/SYSDBA.password
  kv_as_root mkdir -p /run/firebird3.0
  kv_as_root chown firebird:firebird /run/firebird3.0
  kv_as_root env -u FIREBIRD_LOCK su -s /bin/sh firebird -c \
    '/usr/sbin/fbguard -daemon -forever -pidfile /run/firebird3.0/fbguard.pid'
  STARTED_SERVER=1
  for _ in $(seq 1 50); do server_running && break; sleep 0.2; done
  server_running || { echo "Firebird sunucusu başlatılamadı." >&2; exit 1; }
fi
kv_as_root chown firebird:firebird "$SERVER_DIR"
chmod 755 "$SERVER_DIR"

export KV_TEST_SERVER=127.0.0.1
export KV_TEST_SERVER_PASSWORD="$SERVER_PASSWORD"
export KV_TEST_SERVER_DIR="$SERVER_DIR"
# Embedded tests keep their lock files apart from the server's.
KV_TEST_LOCK="$(mktemp -d /tmp/kv-test-lock.XXXXXX)"
export FIREBIRD_LOCK="$KV_TEST_LOCK"
export QT_QPA_PLATFORM=offscreen

cd "$KV_BUILD"
ctest --output-on-failure -j2 --timeout 600
