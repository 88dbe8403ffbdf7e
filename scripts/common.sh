# Shared by run.sh and test.sh: install what is missing, configure, build.
# shellcheck shell=bash

KV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KV_BUILD="${KV_BUILD:-$KV_ROOT/build}"

KV_PACKAGES=(
  cmake ninja-build ccache g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
  firebird3.0-server firebird3.0-utils firebird-dev
  libgtest-dev libsodium-dev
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

kv_build() {
  local type="${1:-RelWithDebInfo}"
  if [ ! -f "$KV_BUILD/build.ninja" ]; then
    cmake -G Ninja -S "$KV_ROOT" -B "$KV_BUILD" -DCMAKE_BUILD_TYPE="$type" >/dev/null
  fi
  cmake --build "$KV_BUILD" -j2
}

# Embedded access keeps its lock files in /tmp/firebird, which only root and the
# firebird group may write; other users get a folder of their own.
kv_lock_dir() {
  if [ -z "${FIREBIRD_LOCK:-}" ] && [ ! -w /tmp/firebird ] && [ -e /tmp/firebird ]; then
    export FIREBIRD_LOCK="$KV_BUILD/fb-lock"
    mkdir -p "$FIREBIRD_LOCK"
  fi
}
