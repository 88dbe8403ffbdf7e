#!/usr/bin/env bash
# The Debian package unpacked into an empty root with dpkg -x: the package declares what
# apt must bring, the program starts from there, finds its layouts beside itself and
# prints a quotation of the demo data to PDF.
set -euo pipefail
build="$1"
deb="$(ls -t "$build"/velvora_*.deb | head -n 1)"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
fail() { echo "HATA: $*" >&2; exit 1; }

dpkg -x "$deb" "$root"
depends="$(dpkg-deb -f "$deb" Depends)"
# Linked (found by dpkg-shlibdeps) and loaded at run time (declared by hand).
for p in libfbclient2 libqt6widgets6 libqt6printsupport6 libsodium23 libxlsxwriter libzint \
         firebird3.0-server-core libqt6svg6 qt6-translations-l10n; do
  grep -q "$p" <<<"$depends" || fail "Depends: $p yok ($depends)"
done

prog="$root/opt/velvora"
for f in velvora velvora-kurulum velvora-xls; do
  [ -x "$prog/$f" ] || fail "$f yok"
done
[ "$(readlink "$root/usr/bin/velvora")" = /opt/velvora/velvora ] || fail "/usr/bin/velvora bağlantısı"
[ "$(readlink "$root/usr/bin/velvora-kurulum")" = /opt/velvora/velvora-kurulum ] || fail "/usr/bin/velvora-kurulum"
desktop="$root/usr/share/applications/velvora.desktop"
grep -qx 'Exec=velvora' "$desktop" && grep -qx 'Icon=velvora' "$desktop" || fail ".desktop girdisi"
[ -s "$root/usr/share/icons/hicolor/scalable/apps/velvora.svg" ] || fail "simge yok"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop"; fi

# Embedded access needs a lock folder this account may write.
if [ -z "${FIREBIRD_LOCK:-}" ]; then
  export FIREBIRD_LOCK="$root/fb-lock"
  mkdir -p "$FIREBIRD_LOCK"
fi
export VELVORA_SIFRE=Paket-Sifre-1
"$prog/velvora-kurulum" --veri-klasoru "$root/veri" --firma-kodu DEMO --ornek-veri --ayar-yaz >/dev/null
QT_QPA_PLATFORM=offscreen "$prog/velvora" --yazdir-pdf 000040 "$root/teklif.pdf" --firma DEMO --kullanici yonetici

text="$(pdftotext -layout "$root/teklif.pdf" -)"
for expected in "FİYAT TEKLİFİ" "000040" "Örnek Ticaret A.Ş." "STK-"; do
  grep -qF "$expected" <<<"$text" || fail "PDF'te \"$expected\" yok"
done

# Without its layouts the program says so and prints nothing.
mv "$prog/Rapor" "$prog/Rapor.yok"
if QT_QPA_PLATFORM=offscreen "$prog/velvora" --yazdir-pdf 000040 "$root/yok.pdf" --firma DEMO \
     --kullanici yonetici 2>"$root/hata.txt"; then
  fail "şablonsuz yazdırdı"
fi
grep -q "Çıktı şablonu bulunamadı" "$root/hata.txt" || fail "$(cat "$root/hata.txt")"
[ ! -e "$root/yok.pdf" ] || fail "şablonsuz PDF yazıldı"
echo "Paket tamam: $(basename "$deb")"
