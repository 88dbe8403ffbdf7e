#!/usr/bin/env bash
# Installs what is missing, builds, creates a demo data folder on the first run
# and starts the program.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"

kv_install_packages
kv_build
kv_lock_dir

DEMO="$KV_ROOT/demo-veri"
BIN="$KV_BUILD/bin"
if [ ! -f "$DEMO/FIRMA.FDB" ]; then
  echo "İlk çalıştırma: örnek veri klasörü oluşturuluyor ($DEMO)..."
  # The demo's settings (embedded, no password) may be replaced: they point at the
  # demo folder being made again.
  "$BIN/velvora-kurulum" --veri-klasoru "$DEMO" --firma-kodu DEMO --ornek-veri \
    --ayar-yaz --ayar-uzerine-yaz --program-klasoru "$BIN"
  echo
  echo "Örnek giriş bilgileri yukarıda: Firma Kodu DEMO, Kullanıcı Adı yonetici ve üretilen şifre."
  echo "Şifre yalnız bu kez gösterilir. Unutursanız demo-veri klasörünü silip ./run.sh'i yeniden çalıştırın."
  echo
elif [ ! -f "$BIN/Ayarlar/Db_Ayar.ini" ]; then
  # The build folder was cleaned: point the program at the existing demo data again.
  # The file may hold the database password: readable by its owner alone.
  mkdir -p "$BIN/Ayarlar"
  (umask 077
   printf '[DB_YOL]\r\nVeri Tabani Yol=%s\r\nVeri Tabani Kullanici=SYSDBA\r\nVeri Tabani Sifre=\r\n' "$DEMO" \
     > "$BIN/Ayarlar/Db_Ayar.ini")
fi

exec "$BIN/velvora" "$@"
