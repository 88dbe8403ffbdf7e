/*
 * Finds the caption to show for a database column. A lookup first tries the captions bound to one
 * table, then those shared by every table, and finally makes readable words from the column name
 * itself, so an unlisted column still gets a heading. The two constant lists are turned into
 * hashes on first use and stay unchanged afterwards. Names are compared in upper case, so callers
 * may pass them in any case.
 */
#include "data/FieldLabels.h"

#include <QHash>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace kv::FieldLabels {

namespace {

// A caption shared by all tables. The column must be written in upper case here, because it
// becomes a hash key unchanged while the requested name is upper-cased; a lower-case entry would
// never be found. The order of entries has no effect on the lookup, but if a column is listed
// twice the later caption replaces the earlier one.
struct Label
{
    const char *column;
    // Holds Turkish letters and is read back as UTF-8, so the source has to be saved and compiled
    // as UTF-8.
    const char *caption;
};

// Captions as the windows show them; a column's caption holds in every table
// unless the table overrides it below.
constexpr Label kColumns[] = {
    {"ACIKLAMA", "Açıklama"},
    {"ADI_SOYADI", "Adı Soyadı"},
    {"ADRES_1", "Adres"},
    {"ADRES_2", "Adres Devamı"},
    {"AGIRLIK", "Ağırlık"},
    {"ALIS_FIYAT", "Alış Fiyatı"},
    {"ALIS_FIYAT_DOVIZ", "Alış Fiyatı Döviz"},
    {"ALT_YAZI", "Teklif Özel Şartlar ve Açıklamalar"},
    {"BANKA_BILGILERI", "Banka Bilgileri"},
    {"BASLAMA_TARIHI", "Başlama Tarihi"},
    {"BAYI_ADI", "Bayi Adı"},
    {"BIRIM", "Birim"},
    {"BIRIM_AGIRLIK", "Birim Ağırlık"},
    {"BIRIM_FIYAT", "Birim Fiyat"},
    {"BITIS_TARIHI", "Bitiş Tarihi"},
    {"CAGRI_TURU", "Çağrı Türü"},
    {"CARI_KART_ID", "Müşteri"},
    {"DAHILI_NO", "Dahili No"},
    {"DATA_YOL", "Veri Tabanı Adı"},
    {"DIP_ISKONTO", "Dip İskonto"},
    {"DIP_ISKONTO_ORANI", "Dip İskonto %"},
    {"DOSYA_YOLU", "Dosya Yolu"},
    {"DOVIZ_ADI", "Döviz Adı"},
    {"DOVIZ_SIMGE", "Simge"},
    {"DVALIS", "Döviz Alış"},
    {"DVSATIS", "Döviz Satış"},
    {"EFALIS", "Efektif Alış"},
    {"EFSATIS", "Efektif Satış"},
    {"EMAIL", "E-Mail Adresi"},
    {"EMAIL_ADRESI", "E-Mail Adresi"},
    {"EPOSTA", "E-Posta Adresi"},
    {"EVRAK_NO", "Teklif No"},
    {"FAKS", "Faks No"},
    {"FAKS_NO", "Faks No"},
    {"FATURA_ADRESI", "Fatura Adresi"},
    {"FATURA_ADRES_DEVAMI", "Fatura Adres Devamı"},
    {"FATURA_UNVANI", "Fatura Ünvanı"},
    {"FIRMA_KODU", "Firma Kodu"},
    {"GECERLILIK_SURESI", "Geçerlilik Süresi"},
    {"GECERLILIK_TARIHI", "Geçerlilik Tarihi"},
    {"GELISMELER", "Gelişmeler"},
    {"GENEL_TOPLAM", "Teklif Tutarı"},
    {"GERCEKLESME_OLASILIK", "Teklif Olasılık %"},
    {"GERCEKLESME_TARIHI", "Gerçekleşme Tarihi"},
    {"GONDERIM_SEKLI", "Teklif Talep Şekli"},
    {"GOREVI", "Görevi"},
    {"GOREVLENDIREN", "Görevlendiren"},
    {"GORUSME_DUZEYI", "Görüşme Düzeyi"},
    {"GORUSME_SEKLI", "Görüşme Şekli"},
    {"GORUSME_TURU", "Görüşme Türü"},
    {"GRUP_ID", "Grubu"},
    {"GSM", "Gsm No"},
    {"GSM_NO", "Gsm No"},
    {"HATIRLATMA", "Hatırlatma"},
    {"IL", "İl"},
    {"ILCE", "İlçe"},
    {"ILGILI_KISI", "Görüşülen Kişi"},
    {"ILGILI_PERSONEL", "İlgili Personel"},
    {"INDIRME_SEKLI", "İndirme Şekli"},
    {"ISCILIK_BIRIM_FIYAT", "İşçilik Fiyat"},
    {"ISK_1", "İsk.1"},
    {"ISK_2", "İsk.2"},
    {"ISK_3", "İsk.3"},
    {"ISK_4", "Alt İsk.%"},
    {"ISK_ORANI", "İskonto Oranı"},
    {"ISLEM_SEKLI", "İşlem Şekli"},
    {"KAR_ORANI", "Kar Oranı%"},
    {"KASE", "Kaşe Resmi"},
    {"KDV_ORANI", "KDV Oranı"},
    {"KOD", "Kodu"},
    {"KONU", "Görüşme Konu"},
    {"KULLANICI_ADI", "Kullanıcı Adı"},
    {"KUR", "Döviz Kuru"},
    {"LISTE_FIYAT", "Liste Fiyatı"},
    {"LISTE_FIYAT_DOVIZ", "Liste Fiyatı Döviz"},
    {"MALIYET_FIYAT", "Alış Fiyatı"},
    {"MALIYET_ISK_ORAN", "İsk.%"},
    {"MARKA", "Marka"},
    {"MIKTAR", "Miktar"},
    {"MODEL", "Model"},
    {"MUSTERI_TEMSILCISI", "Satış Temsilcisi"},
    {"M_GENEL_GIDER", "Genel Gider"},
    {"M_ISCILIK", "İşçilik"},
    {"M_NAKLIYE", "Nakliye"},
    {"NAKLIYE_SEKLI", "Nakliye Şekli"},
    {"NAKLIYE_SIGORTASI", "Nakliye Sigortası"},
    {"NAKLIYE_TUTARI", "Nakliye Tutarı"},
    {"NOTLAR", "Notlar"},
    {"ODEME", "Ödeme Şekli"},
    {"ONAYLAYAN", "Onaylayan"},
    {"ONAY_TARIHI", "Onay Tarihi"},
    {"ONCELIK", "Görev Öncelik"},
    {"ONCELIK_DUZEYI", "Öncelik Düzeyi"},
    {"ONLARDAN_ILGILI", "İlgili Kişi"},
    {"ON_YAZI", "Ön Yazı"},
    {"OPSIYON", "Opsiyon Süresi"},
    {"OZELLIKLERI", "Genel Özellikler"},
    {"OZEL_ALAN_1", "Özel Alan 1"},
    {"OZEL_ALAN_2", "Özel Alan 2"},
    {"OZEL_ALAN_3", "Özel Alan 3"},
    {"OZEL_ALAN_4", "Özel Alan 4"},
    {"OZEL_ALAN_5", "Özel Alan 5"},
    {"OZEL_ALAN_6", "Özel Alan 6"},
    {"PARA_BIRIMI", "Para Birimi"},
    {"PROJE_ADI", "Proje Adı"},
    {"PR_NAME", "Grup Adı"},
    {"RESIM", "Resim"},
    {"RESMI_OZEL", "Resmi/Özel"},
    {"SAAT", "Saat"},
    {"SATIR_ISK", "İskonto Tutarı"},
    {"SATIS_FIYAT", "Satış Fiyatı"},
    {"SATIS_FIYAT_DOVIZ", "Satış Fiyatı Döviz"},
    {"SATIS_TEMSILCISI", "Satış Temsilcisi"},
    {"SEVK_AMIRI", "Sevk Amiri"},
    {"SEVK_AMIRI_TEL", "Sevk Amiri Tel"},
    {"SIFRE", "Şifre"},
    {"SIPARIS_KONUSU", "Siparişin Konusu"},
    {"SIPARIS_NO", "Sipariş No"},
    {"SIPARIS_TAKIP", "Sipariş Takip"},
    {"SIPARIS_TIPI", "Sipariş Tipi"},
    {"STATU", "Statü"},
    {"STOK_ADI", "Ürün / Hizmet Adı"},
    {"STOK_FIYAT", "Ürün Fiyat"},
    {"STOK_KART_ID", "Ürün/Hizmet"},
    {"STOK_KODU", "Kodu"},
    {"TANIM", "Tanım"},
    {"TARIH", "Tarih"},
    {"TEKLIFIN_KONUSU", "Teklifin Konusu"},
    {"TEKLIF_NO", "Teklif No"},
    {"TEKLIF_SON_DURUM", "Son Durum"},
    {"TEKLIF_TIPI", "Teklif Tipi"},
    {"TEKNIK_OZELLIK", "Teknik Özellik"},
    {"TEL", "Telefon"},
    {"TELEFON", "Telefon"},
    {"TELEFON_1", "Telefon 1"},
    {"TELEFON_2", "Telefon 2"},
    {"TEL_NO_1", "Telefon 1"},
    {"TEL_NO_2", "Telefon 2"},
    {"TESLIM_MIKTARI", "Teslim Miktarı"},
    {"TESLIM_SEKLI", "Teslim Şekli"},
    {"TESLIM_SURESI", "Teslim Süresi"},
    {"TESLIM_TARIH", "Teslim Tarihi"},
    {"TESLIM_TARIHI", "Teslim Tarihi"},
    {"TESLIM_YERI", "Teslim Yeri"},
    {"ULKE", "Ülke"},
    {"UNVANI", "Ünvanı"},
    {"URETICI_RESIM", "Üretici Resmi"},
    {"UST_YAZI", "Üst Yazı"},
    {"UYARI_TARIHI", "Uyarı Tarihi"},
    {"UYGULANAN_KUR", "Uygulanan Kur"},
    {"VADE_TARIHI", "Vade Tarihi"},
    {"VERGI_DAIRESI", "Vergi Dairesi"},
    {"VERGI_NO", "Vergi No"},
    {"WEB", "Web Adresi"},
    {"WEB_ADRESI", "Web Adresi"},
    {"YER", "Randevu Yeri"},
    {"YETKILI", "Yetkili"},
    {"YONETICI", "Yönetici"},
    {"YUVARLA", "Yuvarlama"},
};

// A caption that holds for one table only and wins over the shared one. It is needed where the
// same column name means different things, or where a name such as ADI is too general for a shared
// caption.
struct TableLabel
{
    const char *table;
    const char *column;
    const char *caption;
};

// For example, EVRAK_NO is "Sipariş No" in SIPARIS, while any other table gets the shared "Teklif
// No". ADI and DURUMU have no shared caption, so in a table without an entry here they become
// "Adi" and "Durumu".
constexpr TableLabel kOverrides[] = {
    {"SIPARIS", "EVRAK_NO", "Sipariş No"},
    {"SIPARIS", "GENEL_TOPLAM", "Sipariş Tutarı"},
    {"STOK_KARTI", "ADI", "Ürün / Hizmet Adı"},
    {"DOVIZ", "KOD", "Döviz Kodu"},
    {"KUR", "KOD", "Döviz Kodu"},
    {"TEKLIF_TIPI", "ADI", "Teklif Tipi"},
    {"SIPARIS_TIPI", "ADI", "Sipariş Tipi"},
    {"RANDEVU", "DURUMU", "Randevu Durumu"},
    {"GOREV", "DURUMU", "Görev Durumu"},
    {"GOREV", "GOREVLENDIRILEN", "Görevlendirilen"},
    {"RANDEVU", "GOREVLENDIRILEN", "Randevuya Gidecek"},
};

// Joins table and column into one hash key, such as "SIPARIS.EVRAK_NO". The same function serves
// for filling and searching, so both sides agree on case and separator. QString::toUpper ignores
// the system locale, so "i" becomes a plain "I" on a Turkish system too and matches the ASCII
// names in the lists.
QString key(const QString &table, const QString &column) { return table.toUpper() + u'.' + column.toUpper(); }

// "SEVK_NOTU" -> "Sevk Notu": readable, if without the Turkish letters; known
// columns belong in the tables above.
QString words(const QString &column)
{
    QStringList out;
    // Empty parts are skipped, so a doubled or leading underscore adds no extra blank.
    // Lower-casing also ignores the locale: "ILCE_KODU" gives "Ilce Kodu", with a dotted i inside
    // words and no Turkish capital at the front.
    for (const QString &w : column.split(u'_', Qt::SkipEmptyParts))
        out << w.left(1).toUpper() + w.mid(1).toLower();
    return out.join(u' ');
}

} // namespace

QString of(const QString &table, const QString &column)
{
    // Built once, on the first call; C++ guarantees that the initialisation of a local static runs
    // only once, even when several threads arrive together. Later calls only read the hash.
    static const QHash<QString, QString> byTable = [] {
        QHash<QString, QString> h;
        // Table and column names are plain ASCII, for which Latin-1 decoding is enough; the
        // caption needs UTF-8.
        for (const TableLabel &l : kOverrides)
            h.insert(key(QString::fromLatin1(l.table), QString::fromLatin1(l.column)), QString::fromUtf8(l.caption));
        return h;
    }();
    // Keyed by column alone, without the table, which is what makes these captions valid
    // everywhere.
    static const QHash<QString, QString> byColumn = [] {
        QHash<QString, QString> h;
        for (const Label &l : kColumns)
            h.insert(QString::fromLatin1(l.column), QString::fromUtf8(l.caption));
        return h;
    }();
    // Folded once here for the shared lookup and the fallback; key() folds it again, which changes
    // nothing.
    const QString c = column.toUpper();
    // The specific caption has to be tried first, or the shared one would hide it. An empty table
    // name gives a key such as ".KOD", which matches no override, so the search goes on to the
    // shared captions.
    if (const auto it = byTable.constFind(key(table, c)); it != byTable.constEnd())
        return *it;
    if (const auto it = byColumn.constFind(c); it != byColumn.constEnd())
        return *it;
    // Reached for a column in neither list. An empty column name gives an empty caption.
    return words(c);
}

} // namespace kv::FieldLabels
