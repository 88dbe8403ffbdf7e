# Shared by run.sh, test.sh and scripts/benchmark.sh: install what is missing, configure,
# build, start and stop the Firebird server used by tests and the benchmark.
# shellcheck shell=bash

KV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KV_BUILD="${KV_BUILD:-$KV_ROOT/build}"

KV_PACKAGES=(
  cmake ninja-build ccache g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
  firebird3.0-server firebird3.0-utils firebird-dev
  libgtest-dev libsodium-dev
  libxlsxwriter-dev libfreexl-dev libquazip1-qt6-dev qtkeychain-qt6-dev libqt6svg6 libzint-dev qt6-charts-dev libqt6opengl6-dev
  libreoffice-writer-nogui clang
  poppler-utils fonts-liberation2 qt6-image-formats-plugins
  dpkg-dev file python3
  libcurl4-openssl-dev libssl-dev python3-aiosmtpd openssl
)

kv_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

kv_install_packages() {
  local missing=()
  local p
  for p in "${KV_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "Kuruluyor / installing: ${missing[*]}"
    kv_as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    kv_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

# kv_build [build type] [target]: everything unless one target is named.
kv_build() {
  local type="${1:-RelWithDebInfo}"
  local target="${2:-}"
  if [ ! -f "$KV_BUILD/build.ninja" ]; then
    cmake -G Ninja -S "$KV_ROOT" -B "$KV_BUILD" -DCMAKE_BUILD_TYPE="$type" >/dev/null
  fi
  if [ -n "$target" ]; then
    cmake --build "$KV_BUILD" -j2 --target "$target"
  else
    cmake --build "$KV_BUILD" -j2
  fi
}

# Embedded access keeps its lock files in /tmp/firebird, which only root and the
# firebird group may write; other users get a folder of their own.
kv_lock_dir() {
  if [ -z "${FIREBIRD_LOCK:-}" ] && [ ! -w /tmp/firebird ] && [ -e /tmp/firebird ]; then
    export FIREBIRD_LOCK="$KV_BUILD/fb-lock"
    mkdir -p "$FIREBIRD_LOCK"
  fi
}

# --- Firebird server for tests and the benchmark ---
# No systemd here: the server is started by hand as the firebird user, on
# 127.0.0.1. kv_start_test_server exports KV_TEST_SERVER, KV_TEST_SERVER_PASSWORD
# and KV_TEST_SERVER_DIR (a folder the server may write), and points embedded
# access at lock files of its own. Set `trap kv_stop_test_server EXIT` first.
KV_STARTED_SERVER=0
KV_SERVER_DIR=""
KV_TEST_LOCK=""

kv_server_running() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }

kv_stop_test_server() {
  if [ "$KV_STARTED_SERVER" = 1 ]; then
    # The guard first (it would restart the server), then the server; its pid file
    # names the server, not the guard.
    kv_as_root pkill -u firebird -x fbguard 2>/dev/null || true
    kv_as_root pkill -u firebird -x firebird 2>/dev/null || true
    for _ in $(seq 1 50); do kv_server_running || break; sleep 0.2; done
  fi
  if [ -n "$KV_SERVER_DIR" ]; then rm -rf "$KV_SERVER_DIR"; fi
  if [ -n "$KV_TEST_LOCK" ]; then rm -rf "$KV_TEST_LOCK"; fi
}

kv_start_test_server() {
  KV_SERVER_DIR="$(mktemp -d /tmp/kv-test-server.XXXXXX)"
  # The configured SYSDBA password for this run: generated, never built in.
  local password
  password="$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16)"
  if kv_server_running; then
    echo "Firebird sunucusu zaten çalışıyor; parolası SYSDBA.password dosyasından okunuyor."
    # shellcheck disable=SC1091
    password="$(. /etc/firebird/3.0/SYSDBA.password && echo "$ISC_PASSWORD")"
  else
    # Set the password in the security database before the server opens it.
    echo "alter user SYSDBA password '$password'; commit;" |
      kv_as_root env -u FIREBIRD_LOCK isql-fb -q -user SYSDBA /var/lib/firebird/3.0/system/security3.fdb >/dev/null
    kv_as_root sed -i "s/^ISC_PASSWORD=.*/ISC_PASSWORD=\"$password\"/" /etc/firebird/3.0/SYSDBA.password
    kv_as_root mkdir -p /run/firebird3.0
    kv_as_root chown firebird:firebird /run/firebird3.0
    kv_as_root env -u FIREBIRD_LOCK su -s /bin/sh firebird -c \
      '/usr/sbin/fbguard -daemon -forever -pidfile /run/firebird3.0/fbguard.pid'
    KV_STARTED_SERVER=1
    for _ in $(seq 1 50); do kv_server_running && break; sleep 0.2; done
    kv_server_running || { echo "Firebird sunucusu başlatılamadı." >&2; exit 1; }
  fi
  kv_as_root chown firebird:firebird "$KV_SERVER_DIR"
  chmod 755 "$KV_SERVER_DIR"

  export KV_TEST_SERVER=127.0.0.1
  export KV_TEST_SERVER_PASSWORD="$password"
  export KV_TEST_SERVER_DIR="$KV_SERVER_DIR"
  # Embedded access keeps its lock files apart from the server's.
  KV_TEST_LOCK="$(mktemp -d /tmp/kv-test-lock.XXXXXX)"
  export FIREBIRD_LOCK="$KV_TEST_LOCK"
}
