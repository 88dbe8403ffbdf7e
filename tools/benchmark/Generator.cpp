/*
 * Builds a company database filled with invented Turkish business data and times how fast the rows
 * go in. One function creates the schema, reopens the file with settings suited to bulk loading,
 * and inserts table after table in an order where each row can point at keys already written:
 * groups, customers, products, rates, quotations, orders, then follow-ups. A small helper executes
 * the inserts, commits in batches and throttles the progress messages, while per-table counters
 * collect rows and seconds. A single seeded random generator feeds every step, so adding, removing
 * or moving one draw changes the data drawn after it. At the end the index statistics are
 * recomputed and the normal write mode and cache setting are put back.
 */
#include "Generator.h"

#include "data/DataFolderSetup.h"
#include "fb/Attachment.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"

#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QRandomGenerator>
#include <QTime>
#include <cmath>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

// Counted over all tables together, because one Loader serves the whole load; a batch can
// therefore hold rows of several tables.
constexpr qint64 kCommitEvery = 5000;
constexpr int kLoadCachePages = 32768; // 256 MB at 8 KB pages: the line indexes stay in memory

// For money amounts: keeps products such as list * 0.9 from carrying stray binary digits into the
// price columns. std::round takes halves away from zero.
double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}
// Exchange rates keep four decimals: 42.10 * 1.002 is stored as 42.1842, where two decimals would
// leave 42.18.
double round4(double v)
{
    return std::round(v * 10000.0) / 10000.0;
}

// Runs the inserts, commits every few thousand rows and reports progress now and then.
class Loader
{
public:
    // Both arguments are held by reference, so the transaction and the progress function must
    // outlive the Loader; a temporary function object passed here would be left dangling.
    Loader(fb::Transaction &tr, const std::function<void(const QString &)> &progress)
        : m_tr(tr), m_progress(progress)
    {
        // Started here so that the first three seconds stay silent unless a table finishes within
        // them.
        m_sinceProgress.start();
    }

    // Executes a statement whose parameters the caller has already set, and adds its time to the
    // given rate. Drawing the random values and binding them happen before the call, so they count
    // in the overall time but not in the rate of a table.
    void run(fb::Statement &st, TableRate &rate)
    {
        QElapsedTimer t;
        t.start();
        st.execute();
        // Incremented before the comparison, so the 5000th row is the one that commits. The timer
        // is still running at that point: the cost of the commit falls to the table whose row
        // completes the batch, even if the batch began in another table.
        if (++m_sinceCommit >= kCommitEvery) {
            m_tr.commit(); // the transaction starts again on the next execute
            m_sinceCommit = 0;
        }
        rate.seconds += static_cast<double>(t.nsecsElapsed()) / 1e9;
        ++rate.rows;
    }

    // Writes the last, incomplete batch. Its time goes into no table's rate, only into the overall
    // wall time.
    void commit()
    {
        m_tr.commit();
        m_sinceCommit = 0;
    }

    // Reports at most once every three seconds across all tables, since they share one timer. The
    // call with done equal to total always gets past that limit, so a table's closing figures are
    // shown however fast it loaded.
    void tick(const QString &what, qint64 done, qint64 total, const TableRate &rate)
    {
        if (m_sinceProgress.elapsed() < 3000 && done != total)
            return;
        m_sinceProgress.restart();
        if (!m_progress)
            return;
        const QLocale tr(QLocale::Turkish, QLocale::Turkey);
        // Guards against dividing by zero when no time has been recorded yet.
        const double rps = rate.seconds > 0 ? static_cast<double>(rate.rows) / rate.seconds : 0.0;
        m_progress(
            // One multi-argument arg(): a substituted "%3" must not become a placeholder.
            u"  %1: %2 / %3 (%4), %5 satır/sn (rows/s)"_s.arg(
                what, tr.toString(done), tr.toString(total),
                u"%"_s + QString::number(total > 0 ? done * 100 / total : 100), tr.toString(rps, 'f', 0)));
    }

private:
    // The same transaction the statements run in; committing through any other object would leave
    // m_sinceCommit out of step with the real batch.
    fb::Transaction &m_tr;
    const std::function<void(const QString &)> &m_progress;
    // Rows executed since the last commit made through this Loader, whichever table they belong
    // to.
    qint64 m_sinceCommit = 0;
    QElapsedTimer m_sinceProgress;
};

// First of n consecutive values taken from a generator in one call; the
// generator stays past them, so rows the program adds later do not collide.
qint64 reserveIds(fb::Transaction &tr, const QString &generator, qint64 n)
{
    // The generator is moved by n and returns the end of the block, so the start is n - 1 below
    // it: a generator at 10 asked for 5 returns 15, and 15 - 5 + 1 = 11 gives the keys 11 to 15.
    return fb::generatorValue(tr, generator, n) - n + 1;
}

// The 18 families, 10 kinds and 4 forms combine into 720 different company names. The customer
// loop works from the list sizes, so entries can be added freely, but that changes which name a
// given customer number gets.
const QStringList kFamilies = {u"Yıldız"_s, u"Güneş"_s,   u"Özkan"_s,   u"Çelik"_s,  u"Şahin"_s, u"Aydın"_s,
                               u"Doğan"_s,  u"Kılıç"_s,   u"Öztürk"_s,  u"Arslan"_s, u"Ergün"_s, u"Işık"_s,
                               u"Koç"_s,    u"Türkmen"_s, u"Erdoğdu"_s, u"Bağcı"_s,  u"Uçar"_s,  u"Gök"_s};
const QStringList kKinds = {u"Elektrik"_s, u"Yapı"_s,   u"Mühendislik"_s, u"Enerji"_s,     u"Otomasyon"_s,
                            u"İnşaat"_s,   u"Makine"_s, u"Teknik"_s,      u"Aydınlatma"_s, u"Güvenlik"_s};
const QStringList kForms = {u"Ltd. Şti."_s, u"A.Ş."_s, u"Tic. Ltd. Şti."_s, u"San. ve Tic. A.Ş."_s};
const QStringList kCities = {u"İstanbul"_s, u"Ankara"_s,  u"İzmir"_s,   u"Bursa"_s,     u"Eskişehir"_s,
                             u"Konya"_s,    u"Kocaeli"_s, u"Antalya"_s, u"Gaziantep"_s, u"Kayseri"_s};
const QStringList kDistricts = {u"Merkez"_s,  u"Çankaya"_s, u"Kadıköy"_s,
                                u"Bornova"_s, u"Nilüfer"_s, u"Selçuklu"_s};
const QStringList kPeople = {u"Ayşe Demir"_s,    u"Mehmet Kaya"_s, u"Fatma Çınar"_s, u"Ali Öz"_s,
                             u"Zeynep Uğur"_s,   u"Hüseyin Şen"_s, u"Gülşen Akın"_s, u"Emre Yücel"_s,
                             u"Şükrü Başaran"_s, u"İpek Ünal"_s};
// The first entry has a second role: it is the one who assigns every appointment and task.
const QStringList kRepresentatives = {u"Sistem Yöneticisi"_s, u"Ahmet Yılmaz"_s, u"Elif Şimşek"_s,
                                      u"Burak Öztürk"_s, u"Selin Çağlar"_s};
// Runs parallel to kUnits: the item at an index is sold in the unit at the same index, so both
// lists must keep the same length and order. The product loop also singles out indexes 8 and 9 by
// number, for labour price and VAT, and those tests have to follow if the items are rearranged.
const QStringList kItems = {u"NYA Kablo 2,5 mm²"_s,       u"TTR Kablo 3x1,5"_s,      u"Anahtar Tekli"_s,
                            u"Priz Topraklı"_s,           u"Otomatik Sigorta 16A"_s, u"Kaçak Akım Rölesi"_s,
                            u"LED Panel 60x60"_s,         u"LED Projektör 100W"_s,   u"Montaj Hizmeti"_s,
                            u"Yıllık Bakım Sözleşmesi"_s, u"Sıva Altı Buat"_s,       u"Kablo Kanalı 40x60"_s};
const QStringList kUnits = {u"Metre"_s, u"Metre"_s, u"Adet"_s, u"Adet"_s, u"Adet"_s, u"Adet"_s,
                            u"Adet"_s,  u"Adet"_s,  u"Saat"_s, u"Yıl"_s,  u"Adet"_s, u"Metre"_s};
const QStringList kBrands = {u"Voltaş"_s, u"Işıkay"_s, u"Elmas"_s, u"Gündoğdu"_s, u"Çağ"_s};
// These exact strings are compared later to choose the price scale and the exchange rate; anything
// other than USD or EUR is treated as the base currency with rate 1.
const QStringList kCurrencies = {u"TL"_s, u"USD"_s, u"EUR"_s};
// Repeated entries act as weights, since one index is drawn evenly: the first status fills 3 of 8
// places and turns up in about 37.5% of the quotations.
const QStringList kStatuses = {u"BEKLEMEDE"_s,  u"BEKLEMEDE"_s, u"BEKLEMEDE"_s,    u"ONAYLANDI"_s,
                               u"GÖNDERİLDİ"_s, u"ERTELENDİ"_s, u"KABUL EDİLDİ"_s, u"İPTAL EDİLDİ"_s};
const QStringList kSubjects = {u"Elektrik tesisatı yenileme"_s,
                               u"Aydınlatma projesi"_s,
                               u"Pano ve sigorta değişimi"_s,
                               u"Yıllık bakım teklifi"_s,
                               u"Fabrika genişleme elektrik işleri"_s,
                               u"Otopark aydınlatması"_s,
                               u"Ofis katı kablolama"_s,
                               u"Güneş enerjisi ön çalışması"_s};
const QStringList kProjects = {u"Gebze Lojistik Merkezi"_s, u"Çorlu Fabrika"_s, u"Ataşehir Ofis"_s,
                               u"Manisa OSB Tesis"_s, u"Kartal Hastane Ek Bina"_s};
const QStringList kPayments = {u"Peşin"_s, u"30 Gün Vadeli"_s, u"%50 Peşin, %50 Teslimde"_s,
                               u"60 Gün Vadeli"_s};

} // namespace

// Creates the database at path and loads it, returning the timings together with the product and
// quotation keys for later use. Quotations, orders and follow-ups pick a customer by index and
// their lines pick a product the same way, so sizes must give at least one customer and one
// product whenever such rows are asked for. An empty progress function is allowed and simply means
// no reports.
Generated generateCompanyDatabase(const QString &path, const Sizes &sizes,
                                  const std::function<void(const QString &)> &progress, const QString &owner)
{
    Generated g;
    QElapsedTimer wall;
    wall.start();
    kv::DataFolderSetup::createCompanyDatabase(path, owner, QString());
    // Schema creation is kept as a figure of its own; the timer is restarted before the first
    // insert, so totalSeconds does not include it.
    g.schemaSeconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;

    // Loaded as a restore would be: a large cache and no forced writes while the rows go
    // in, forced writes on again at the end (and counted in the time).
    fb::ConnectionParams loading{path, u"SYSDBA"_s, QString()};
    // The opening that does the loading passes neither this nor the write mode, so both have to be
    // stored in the database by the short attach and detach that follow.
    loading.pageBuffers = kLoadCachePages;
    loading.writes = fb::ConnectionParams::Writes::Async;
    fb::Attachment att;
    att.attach(loading);
    att.detach(); // the cache size applies from the next opening
    att.attach({path, u"SYSDBA"_s, QString()});
    // One transaction for every statement below and for the Loader, which commits it between rows
    // while the prepared statements stay in use.
    fb::Transaction tr(att);
    // Only the draws repeat. Dates are counted back from the current day, so a run on another day
    // gives the same offsets but different calendar dates and document years.
    QRandomGenerator rnd(20250611); // the same data on every run
    const QDate today = QDate::currentDate();
    Loader load(tr, progress);
    // From here to the last detach everything counts in totalSeconds, including the commits, the
    // index statistics and the switch back to forced writes.
    wall.restart();

    // Both group tables share this counter, so they appear as one entry in the results: 20
    // customer groups plus 13 product groups, 33 rows.
    TableRate rGroups{u"CARI_GRUP + STOK_GRUP"_s};
    TableRate rCari{u"REHBER"_s};
    TableRate rStok{u"STOK_KARTI"_s};
    TableRate rKur{u"KUR"_s};
    TableRate rTeklif{u"TEKLIF"_s};
    TableRate rSatir{u"TEKLIF_SATIR"_s};
    TableRate rSiparis{u"SIPARIS"_s};
    TableRate rSiparisSatir{u"SIPARIS_SATIR"_s};
    TableRate rTeslimat{u"SIPARIS_TESLIMAT"_s};
    TableRate rCagri{u"CAGRI"_s};
    TableRate rRandevu{u"RANDEVU"_s};
    TableRate rGorev{u"GOREV"_s};
    // Zero or negative years count as one, which keeps the range given to rnd.bounded(days)
    // positive.
    const int days = 365 * qMax(1, sizes.years);
    // With one year this is 365 + 35 = 400 days back, while the oldest quotation or order lies 364
    // days back.
    const int rateDays = days + 35; // rates reach back past the oldest quotation

    // Groups: two levels each.
    std::vector<qint64> cariGroups, stokGroups;
    {
        fb::Statement cg(att, tr,
                         u"INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (:ID, :P, :AD)"_s);
        const QStringList top = {u"Bayiler"_s, u"Kurumsal Müşteriler"_s, u"Kamu Kurumları"_s, u"Yurt Dışı"_s};
        const QStringList sub = {u"Marmara Bölgesi"_s, u"İç Anadolu"_s, u"Ege Bölgesi"_s, u"Akdeniz"_s};
        // Each top group needs one key for itself and one per subgroup: 4 * (4 + 1) = 20.
        qint64 id = reserveIds(tr, u"GEN_CARI_GRUP_ID"_s, top.size() * (sub.size() + 1));
        for (const QString &t : top) {
            const qint64 topId = id++;
            cg.setParam(u"ID"_s, topId);
            // -1 as the parent marks a top-level group; the subgroups below carry the key of the
            // row just inserted.
            cg.setParam(u"P"_s, -1);
            cg.setParam(u"AD"_s, t);
            load.run(cg, rGroups);
            for (const QString &s : sub) {
                cg.setParam(u"ID"_s, id);
                cg.setParam(u"P"_s, topId);
                cg.setParam(u"AD"_s, s);
                load.run(cg, rGroups);
                // Only subgroups are collected, so customers are placed on the second level and
                // never directly under a top group.
                cariGroups.push_back(id++);
            }
        }
        fb::Statement sg(att, tr,
                         u"INSERT INTO STOK_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (:ID, :P, :AD)"_s);
        const QList<QPair<QString, QStringList>> tree = {
            {u"Elektrik Malzemeleri"_s, {u"Kablolar"_s, u"Anahtar ve Prizler"_s, u"Sigortalar"_s}},
            {u"Aydınlatma"_s, {u"LED Armatürler"_s, u"Projektörler"_s}},
            {u"Tesisat"_s, {u"Kanallar"_s, u"Buatlar"_s}},
            {u"Hizmetler"_s, {u"Montaj"_s, u"Bakım ve Servis"_s}},
        };
        // The branches differ in size, so the keys are counted first: 4 top groups and 3 + 2 + 2 +
        // 2 subgroups make 13. The loop below must use exactly as many as were reserved.
        qsizetype n = 0;
        for (const auto &node : tree)
            n += 1 + node.second.size();
        id = reserveIds(tr, u"GEN_STOK_GRUP_ID"_s, n);
        for (const auto &[t, subs] : tree) {
            const qint64 topId = id++;
            sg.setParam(u"ID"_s, topId);
            sg.setParam(u"P"_s, -1);
            sg.setParam(u"AD"_s, t);
            load.run(sg, rGroups);
            for (const QString &s : subs) {
                sg.setParam(u"ID"_s, id);
                sg.setParam(u"P"_s, topId);
                sg.setParam(u"AD"_s, s);
                load.run(sg, rGroups);
                // As with the customer groups, only the second level is offered to the products,
                // nine groups in all.
                stokGroups.push_back(id++);
            }
        }
    }

    // Customers.
    std::vector<qint64> customers;
    // Parallel to customers: the same index gives the key and the contact person, so a quotation
    // can name the contact stored on its customer. Both vectors must grow together.
    std::vector<QString> customerContacts;
    {
        fb::Statement st(
            att, tr,
            u"INSERT INTO REHBER (ID, KODU, UNVANI, YETKILI, TEL_NO_1, GSM_NO, ADRES_1, IL, ILCE, ULKE, "
            "VERGI_DAIRESI, VERGI_NO, CARI_GRUP_ID, EMAIL, ISKONTO_ORANI, VADE, MUSTERI_TEMSILCISI) "
            "VALUES (:ID, :KODU, :UNVANI, :YETKILI, :TEL, :GSM, :ADRES, :IL, :ILCE, 'Türkiye', :VD, :VN, "
            ":GRUP, :EMAIL, :ISK, :VADE, :TEMSILCI)"_s);
        qint64 id = reserveIds(tr, u"GEN_REHBER_ID"_s, sizes.customers);
        // 18 * 10 * 4 = 720 names before the combinations start again.
        const qsizetype distinct = kFamilies.size() * kKinds.size() * kForms.size();
        for (int i = 0; i < sizes.customers; ++i) {
            // Reads i like a number with mixed digits: the family changes on every row, the kind
            // every 18 rows, the form every 180. For i = 200 the indexes are 200 % 18 = 2, 11 % 10
            // = 1 and 1 % 4 = 1, which gives "Özkan Yapı A.Ş.".
            QString name = kFamilies[i % kFamilies.size()] + u' ' +
                           kKinds[(i / kFamilies.size()) % kKinds.size()] + u' ' +
                           kForms[(i / (kFamilies.size() * kKinds.size())) % kForms.size()];
            // Beyond 720 the names repeat, so a round number keeps them apart: i = 720 gets the
            // first name again with "(2)".
            if (i >= distinct)
                name += u" ("_s + QString::number(i / distinct + 1) + u')';
            const QString city = kCities[rnd.bounded(kCities.size())];
            const QString contact = kPeople[rnd.bounded(kPeople.size())];
            st.setParam(u"ID"_s, id);
            st.setParam(u"KODU"_s, u"C%1"_s.arg(i + 1, 6, 10, QLatin1Char('0')));
            st.setParam(u"UNVANI"_s, name);
            st.setParam(u"YETKILI"_s, contact);
            // The upper bound is exclusive, so the last two groups always have three and four
            // digits (100 to 999, 1000 to 9999) and the number keeps its layout.
            st.setParam(u"TEL"_s, u"(2%1%2) %3 %4"_s.arg(rnd.bounded(10))
                                      .arg(rnd.bounded(10))
                                      .arg(rnd.bounded(100, 1000))
                                      .arg(rnd.bounded(1000, 10000)));
            st.setParam(u"GSM"_s, u"(5%1%2) %3 %4"_s.arg(rnd.bounded(10))
                                      .arg(rnd.bounded(10))
                                      .arg(rnd.bounded(100, 1000))
                                      .arg(rnd.bounded(1000, 10000)));
            st.setParam(u"ADRES"_s,
                        u"Sanayi Mah. %1. Sokak No: %2"_s.arg(rnd.bounded(1, 90)).arg(rnd.bounded(1, 200)));
            st.setParam(u"IL"_s, city);
            st.setParam(u"ILCE"_s, kDistricts[rnd.bounded(kDistricts.size())]);
            st.setParam(u"VD"_s, QString(city + u" Vergi Dairesi"));
            // Starts at 1000000000 so that the number always has ten digits, up to 1899999999.
            st.setParam(u"VN"_s, QString::number(1000000000LL + rnd.bounded(900000000)));
            st.setParam(u"GRUP"_s, cariGroups[rnd.bounded(static_cast<quint32>(cariGroups.size()))]);
            st.setParam(u"EMAIL"_s, u"bilgi%1@ornek.com.tr"_s.arg(i + 1));
            // One of 0, 5, 10 or 15 percent; the payment term below is likewise 0, 30, 60 or 90
            // days.
            st.setParam(u"ISK"_s, static_cast<double>(rnd.bounded(4) * 5));
            st.setParam(u"VADE"_s, rnd.bounded(4) * 30);
            st.setParam(u"TEMSILCI"_s, kRepresentatives[rnd.bounded(kRepresentatives.size())]);
            load.run(st, rCari);
            // The key is remembered and advanced only after the insert, so customers holds exactly
            // the rows that were executed.
            customers.push_back(id++);
            customerContacts.push_back(contact);
            load.tick(rCari.table, i + 1, sizes.customers, rCari);
        }
    }

    // Products, priced in TL, USD and EUR.
    {
        fb::Statement st(
            att, tr,
            u"INSERT INTO STOK_KARTI (ID, STOK_KODU, STOK_ADI, GRUP_ID, BIRIM, KDV_ORANI, SATIS_FIYAT, "
            "SATIS_FIYAT_DOVIZ, ALIS_FIYAT, ALIS_FIYAT_DOVIZ, LISTE_FIYAT, LISTE_FIYAT_DOVIZ, MARKA, MODEL, "
            "BIRIM_AGIRLIK, ISCILIK_BIRIM_FIYAT, ISK_ORANI) VALUES (:ID, :KOD, :AD, :GRUP, :BIRIM, :KDV, "
            ":SF, :SFD, :AF, :AFD, :LF, :LFD, :MARKA, :MODEL, :AGIRLIK, :ISCILIK, :ISK)"_s);
        qint64 id = reserveIds(tr, u"GEN_STOK_KARTI_ID"_s, sizes.products);
        for (int i = 0; i < sizes.products; ++i) {
            // Selects the item and its unit together, and doubles as the number the special cases
            // below test.
            const int k = i % kItems.size();
            const QString cur = kCurrencies[rnd.bounded(kCurrencies.size())];
            const double scale = cur == u"TL"_s ? 40.0 : 1.0;
            // Prices in TL are scaled by 40 to be of similar worth to the foreign ones: they run
            // from 40.00 to 20000.99, those in USD and EUR from 1.00 to 500.99.
            const double list = round2((1.0 + rnd.bounded(500)) * scale + rnd.bounded(100) / 100.0);
            // Item 9 gets 10 percent, every fiftieth product 1 percent, the rest 20. The two
            // special cases never meet: i % 50 == 0 means an even i, while i % 12 == 9 needs an
            // odd one.
            const double kdv = k == 9 ? 10.0 : (i % 50 == 0 ? 1.0 : 20.0);
            st.setParam(u"ID"_s, id);
            st.setParam(u"KOD"_s, u"STK-%1"_s.arg(i + 1, 6, 10, QLatin1Char('0')));
            // The trailing number rises after each full pass through the items, which keeps names
            // unique: i = 12 is item 0 again, with brand 12 % 5 = 2 and number 2.
            st.setParam(u"AD"_s, QString(kItems[k] + u' ' + kBrands[i % kBrands.size()] + u' ' +
                                         QString::number(i / kItems.size() + 1)));
            // Stretches the 12 items over the 9 groups in order. Multiplying before dividing
            // matters, as k / 12 alone would always be 0: k = 5 gives 45 / 12 = 3, and k = 11
            // gives 99 / 12 = 8, the last group.
            st.setParam(u"GRUP"_s, stokGroups[static_cast<size_t>(k) * stokGroups.size() / kItems.size()]);
            st.setParam(u"BIRIM"_s, kUnits[k]);
            st.setParam(u"KDV"_s, kdv);
            st.setParam(u"LF"_s, list);
            st.setParam(u"LFD"_s, cur);
            st.setParam(u"SF"_s, round2(list * 0.9));
            st.setParam(u"SFD"_s, cur);
            st.setParam(u"AF"_s, round2(list * 0.65));
            // Some products are bought in another currency than they are sold in.
            st.setParam(u"AFD"_s, i % 5 == 0 ? u"USD"_s : cur);
            st.setParam(u"MARKA"_s, kBrands[i % kBrands.size()]);
            st.setParam(u"MODEL"_s, u"M-%1"_s.arg(100 + i));
            st.setParam(u"AGIRLIK"_s, rnd.bounded(1, 5000) / 1000.0);
            // Item 8 is itself sold by the hour, so it carries no labour price on top; other items
            // get 5 percent of the list price.
            st.setParam(u"ISCILIK"_s, k == 8 ? 0.0 : round2(list * 0.05));
            st.setParam(u"ISK"_s, static_cast<double>(rnd.bounded(3) * 5));
            load.run(st, rStok);
            // The VAT rate is kept next to the key so that quotation and order lines can repeat
            // the product's own rate without reading it back from the database.
            g.products.push_back({id++, kdv});
            load.tick(rStok.table, i + 1, sizes.products, rStok);
        }
    }

    // Daily USD and EUR rates up to today, so every line date finds its rate.
    QHash<int, QPair<double, double>> ratesByDay; // days before today -> (USD, EUR) selling rate
    {
        fb::Statement st(att, tr,
                         u"INSERT INTO KUR (ID, TARIH, KOD, DVALIS, DVSATIS, EFALIS, EFSATIS) "
                         "VALUES (:ID, :T, :KOD, :A, :S, :EA, :ES)"_s);
        // Two currencies for each day from rateDays back to today inclusive; with 400 days back
        // that is 2 * 401 = 802 keys.
        qint64 id = reserveIds(tr, u"GEN_KUR_ID"_s, 2 * (rateDays + 1));
        // Runs from the oldest day to today, so the keys rise with the date.
        for (int d = rateDays; d >= 0; --d) {
            // A straight line that loses 0.06% of today's rate per day going back: 100 days ago it
            // is 42.10 * 0.94 = 39.574. The EUR rate follows at a fixed ratio.
            const double usd = 42.10 * (1.0 - d * 0.0006);
            const double eur = usd * 1.165;
            // Must use the same factor and rounding as the selling rate stored below, so that the
            // rate written on a document equals the KUR row of its date. For today that is 42.1842
            // for USD and 49.1446 for EUR.
            ratesByDay.insert(d, {round4(usd * 1.002), round4(eur * 1.002)});
            for (const auto &[code, a] : {std::pair{u"USD"_s, usd}, std::pair{u"EUR"_s, eur}}) {
                st.setParam(u"ID"_s, id++);
                st.setParam(u"T"_s, today.addDays(-d));
                st.setParam(u"KOD"_s, code);
                st.setParam(u"A"_s, round4(a));
                st.setParam(u"S"_s, round4(a * 1.002));
                st.setParam(u"EA"_s, round4(a * 0.999));
                st.setParam(u"ES"_s, round4(a * 1.004));
                load.run(st, rKur);
            }
        }
    }

    // Quotations, each followed by its lines.
    {
        fb::Statement head(
            att, tr,
            u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, CARI_KART_ID, TARIH, EVRAK_NO, TEKLIFIN_KONUSU, "
            "TEKLIF_TIPI, TEKLIF_SON_DURUM, PARA_BIRIMI, UYGULANAN_KUR, ODEME, OPSIYON, TESLIM_SURESI, "
            "TESLIM_YERI, TESLIM_SEKLI, ONLARDAN_ILGILI, SATIS_TEMSILCISI, PROJE_ADI, GECERLILIK_SURESI, "
            "GECERLILIK_TARIHI, REVIZYON) VALUES (:ID, 1, :CARI, :TARIH, :NO, :KONU, 'Standart', :DURUM, "
            ":PB, :KUR, :ODEME, '15 Gün', 'Siparişten sonra 7 iş günü', 'Fabrika teslim', 'Kargo', "
            ":ILGILI, :TEMSILCI, :PROJE, 15, :GECERLILIK, 0)"_s);
        fb::Statement line(
            att, tr,
            u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, TEKLIF_KUR, TEKLIF_PARA_BIRIMI, TARIH, "
            "STOK_KART_ID, MIKTAR, KDV_ORANI, ISK_1, ISK_2, ISK_3) VALUES (:ID, :TEKLIF_ID, :KUR, :PB, "
            ":TARIH, :STOK, :MIKTAR, :KDV, :ISK1, :ISK2, 0)"_s);
        qint64 headId = reserveIds(tr, u"GEN_TEKLIF_ID"_s, sizes.quotations);
        const qint64 lineCount = static_cast<qint64>(sizes.quotations) * sizes.linesPerQuotation;
        // With no lines the generator is left untouched and the 0 is never used as a key.
        qint64 lineId = lineCount > 0 ? reserveIds(tr, u"GEN_TEKLIF_SATIR_ID"_s, lineCount) : 0;
        for (int q = 0; q < sizes.quotations; ++q) {
            // Gives 0 to days - 1, always a key of ratesByDay; value() would otherwise quietly
            // return a pair of zeros.
            const int daysAgo = rnd.bounded(days);
            const QDate date = today.addDays(-daysAgo);
            // Drawn once and kept, because both the customer key and the contact person are looked
            // up with it.
            const size_t c = rnd.bounded(static_cast<quint32>(customers.size()));
            const QString cur = kCurrencies[rnd.bounded(kCurrencies.size())];
            const QPair<double, double> rates = ratesByDay.value(daysAgo);
            const double rate = cur == u"USD"_s ? rates.first : cur == u"EUR"_s ? rates.second : 1.0;
            head.setParam(u"ID"_s, headId);
            head.setParam(u"CARI"_s, customers[c]);
            head.setParam(u"TARIH"_s, date);
            // The year comes from the drawn date but the counter runs over the whole load: the
            // first quotation, if dated 2024, is TK2024-000001, and the numbers do not restart for
            // each year.
            head.setParam(u"NO"_s, u"TK%1-%2"_s.arg(date.year()).arg(q + 1, 6, 10, QLatin1Char('0')));
            head.setParam(u"KONU"_s, kSubjects[rnd.bounded(kSubjects.size())]);
            head.setParam(u"DURUM"_s, kStatuses[rnd.bounded(kStatuses.size())]);
            head.setParam(u"PB"_s, cur);
            head.setParam(u"KUR"_s, rate);
            head.setParam(u"ODEME"_s, kPayments[rnd.bounded(kPayments.size())]);
            head.setParam(u"ILGILI"_s, customerContacts[c]);
            head.setParam(u"TEMSILCI"_s, kRepresentatives[rnd.bounded(kRepresentatives.size())]);
            // Only every third quotation names a project; the others store NULL through an empty
            // QVariant. No random value is drawn for those.
            head.setParam(u"PROJE"_s,
                          q % 3 == 0 ? QVariant(kProjects[rnd.bounded(kProjects.size())]) : QVariant());
            // Has to agree with the validity of 15 days written as a constant in the INSERT.
            head.setParam(u"GECERLILIK"_s, date.addDays(15));
            load.run(head, rTeklif);
            g.quotationIds.push_back(headId);

            // The header is already executed when its lines go in, and headId stays on it until
            // they are all written.
            for (int l = 0; l < sizes.linesPerQuotation; ++l) {
                const Product &p = g.products[rnd.bounded(static_cast<quint32>(g.products.size()))];
                const bool metres = rnd.bounded(4) == 0;
                line.setParam(u"ID"_s, lineId++);
                line.setParam(u"TEKLIF_ID"_s, headId);
                line.setParam(u"KUR"_s, rate);
                line.setParam(u"PB"_s, cur);
                line.setParam(u"TARIH"_s, date);
                line.setParam(u"STOK"_s, p.id);
                // About one line in four gets a quantity in tenths, from 1.0 to 199.9; the others
                // get a whole number from 1 to 99.
                line.setParam(u"MIKTAR"_s,
                              metres ? rnd.bounded(10, 2000) / 10.0 : double(rnd.bounded(1, 100)));
                line.setParam(u"KDV"_s, p.kdv);
                line.setParam(u"ISK1"_s, static_cast<double>(rnd.bounded(4) * 5));
                line.setParam(u"ISK2"_s, rnd.bounded(4) == 0 ? 5.0 : 0.0);
                load.run(line, rSatir);
            }
            ++headId;
            // Looks at progress only every 200 quotations, and on the last one so that the closing
            // report is not missed.
            if ((q + 1) % 200 == 0 || q + 1 == sizes.quotations) {
                // Adds up both tables so that the speed covers headers and lines together. The
                // name stays empty because tick takes its label as a separate argument.
                TableRate both{QString(), rTeklif.rows + rSatir.rows, rTeklif.seconds + rSatir.seconds};
                load.tick(u"TEKLIF + TEKLIF_SATIR"_s, rTeklif.rows + rSatir.rows,
                          sizes.quotations + lineCount, both);
            }
        }
    }

    // Orders, each followed by its lines; a third of the lines delivered, in full or in part.
    {
        fb::Statement head(
            att, tr,
            u"INSERT INTO SIPARIS (ID, ISLEM_TIPI, CARI_KART_ID, TARIH, EVRAK_NO, SIPARIS_KONUSU, SIPARIS_TIPI, "
            "KAPANDI, STATU, PARA_BIRIMI, UYGULANAN_KUR, SATIS_TEMSILCISI, ODEME, TESLIM_YERI) VALUES (:ID, 1, "
            ":CARI, :TARIH, :NO, :KONU, 'Standart', :DURUM, '1', :PB, :KUR, :TEMSILCI, 'Peşin', 'Şantiye teslim')"_s);
        fb::Statement line(att, tr,
                           u"INSERT INTO SIPARIS_SATIR (ID, SIPARIS_ID, TARIH, SIPARIS_PARA_BIRIMI, SIPARIS_KUR, "
                           "STOK_KART_ID, MIKTAR, KDV_ORANI) VALUES (:ID, :SIPARIS, :TARIH, :PB, :KUR, :STOK, "
                           ":MIKTAR, :KDV)"_s);
        fb::Statement delivery(att, tr,
                               u"INSERT INTO SIPARIS_TESLIMAT (ID, SIPARIS_ID, SIPARIS_SATIR_ID, STOK_KART_ID, "
                               "MIKTAR, TARIH, EVRAK_NO) VALUES (:ID, :SIPARIS, :SATIR, :STOK, :MIKTAR, :TARIH, :NO)"_s);
        // Weighted by repetition like kStatuses: "6" fills 3 of the 8 places. The drawn value goes
        // into KAPANDI, while STATU is the constant '1' in the INSERT.
        const QStringList statuses = {u"1"_s, u"2"_s, u"3"_s, u"5"_s, u"6"_s, u"6"_s, u"6"_s, u"4"_s};
        const int orders = sizes.orders();
        const qint64 lineCount = static_cast<qint64>(orders) * sizes.linesPerOrder();
        qint64 headId = orders > 0 ? reserveIds(tr, u"GEN_SIPARIS_ID"_s, orders) : 0;
        qint64 lineId = lineCount > 0 ? reserveIds(tr, u"GEN_SIPARIS_SATIR_ID"_s, lineCount) : 0;
        // Reserves one key per order line, the most that can be needed. Only about a third are
        // used, so the generator ends up ahead of the last delivery key.
        qint64 deliveryId = lineCount > 0 ? reserveIds(tr, u"GEN_SIPARIS_TESLIMAT_ID"_s, lineCount) : 0;
        for (int o = 0; o < orders; ++o) {
            const int daysAgo = rnd.bounded(days);
            const QDate date = today.addDays(-daysAgo);
            const QString cur = kCurrencies[rnd.bounded(kCurrencies.size())];
            const QPair<double, double> rates = ratesByDay.value(daysAgo);
            const double rate = cur == u"USD"_s ? rates.first : cur == u"EUR"_s ? rates.second : 1.0;
            head.setParam(u"ID"_s, headId);
            head.setParam(u"CARI"_s, customers[rnd.bounded(static_cast<quint32>(customers.size()))]);
            head.setParam(u"TARIH"_s, date);
            head.setParam(u"NO"_s, u"SP%1-%2"_s.arg(date.year()).arg(o + 1, 6, 10, QLatin1Char('0')));
            head.setParam(u"KONU"_s, kSubjects[rnd.bounded(kSubjects.size())]);
            head.setParam(u"DURUM"_s, statuses[rnd.bounded(statuses.size())]);
            head.setParam(u"PB"_s, cur);
            head.setParam(u"KUR"_s, rate);
            head.setParam(u"TEMSILCI"_s, kRepresentatives[rnd.bounded(kRepresentatives.size())]);
            load.run(head, rSiparis);
            for (int l = 0; l < sizes.linesPerOrder(); ++l) {
                const Product &p = g.products[rnd.bounded(static_cast<quint32>(g.products.size()))];
                // Kept in a variable because the delivery is worked out from the same quantity as
                // the line.
                const double quantity = double(rnd.bounded(1, 100));
                line.setParam(u"ID"_s, lineId);
                line.setParam(u"SIPARIS"_s, headId);
                line.setParam(u"TARIH"_s, date);
                line.setParam(u"PB"_s, cur);
                line.setParam(u"KUR"_s, rate);
                line.setParam(u"STOK"_s, p.id);
                line.setParam(u"MIKTAR"_s, quantity);
                line.setParam(u"KDV"_s, p.kdv);
                load.run(line, rSiparisSatir);
                if (rnd.bounded(3) == 0) {
                    delivery.setParam(u"ID"_s, deliveryId++);
                    delivery.setParam(u"SIPARIS"_s, headId);
                    delivery.setParam(u"SATIR"_s, lineId);
                    delivery.setParam(u"STOK"_s, p.id);
                    // Even odds between the full quantity and half of it rounded down: a line of 7
                    // is delivered as 7 or 3.
                    delivery.setParam(u"MIKTAR"_s, rnd.bounded(2) ? quantity : std::floor(quantity / 2));
                    // A week after the order but never in the future: an order from three days ago
                    // is delivered today.
                    delivery.setParam(u"TARIH"_s, qMin(date.addDays(7), today));
                    // Built from the order's number, so all deliveries of one order share one
                    // document number.
                    delivery.setParam(u"NO"_s, u"İRS-%1"_s.arg(o + 1, 6, 10, QLatin1Char('0')));
                    load.run(delivery, rTeslimat);
                }
                // Advanced only after the delivery, which refers to the line by this key.
                ++lineId;
            }
            ++headId;
            // The progress counts orders, but the speed shown is that of the order lines alone.
            load.tick(u"SIPARIS + SIPARIS_SATIR"_s, o + 1, orders, rSiparisSatir);
        }
    }

    // Follow-up rows: calls, appointments and tasks of the representatives.
    {
        // PERSONEL and T each stand in two places of this statement, and each is set just once per
        // row; the two statements below reuse T and VEREN in the same way.
        fb::Statement call(att, tr,
                           u"INSERT INTO CAGRI (ID, CARI_KART_ID, ILGILI_KISI, TARIH, SAAT, ILGILI_PERSONEL, KONU, "
                           "CAGRI_TURU, GORUSME_TURU, ACIL, GORUSME_SEKLI, EKLEYEN, EKLEYEN_TARIH) VALUES "
                           "(:ID, :CARI, :KISI, :T, :SAAT, :PERSONEL, :KONU, :TUR, 'İş', 'False', 'Telefon', "
                           ":PERSONEL, :T)"_s);
        fb::Statement appointment(
            att, tr,
            u"INSERT INTO RANDEVU (ID, KAYIT_TARIHI, TARIH, SAAT, CARI_KART_ID, GOREVLENDIRILEN, GOREVLENDIREN, "
            "KONU, YER, DURUMU, EKLEYEN, EKLEYEN_TARIH) VALUES (:ID, :T, :T, :SAAT, :CARI, :ALAN, :VEREN, :KONU, "
            "'Müşteri merkezi', :DURUM, :VEREN, :T)"_s);
        fb::Statement task(att, tr,
                           u"INSERT INTO GOREV (ID, KAYIT_TARIHI, BASLAMA_TARIHI, BITIS_TARIHI, CARI_KART_ID, ONCELIK, "
                           "GOREVLENDIRILEN, GOREVLENDIREN, KONU, DURUMU, EKLEYEN, EKLEYEN_TARIH) VALUES (:ID, :T, "
                           ":T, :BIT, :CARI, 'Normal', :ALAN, :VEREN, :KONU, :DURUM, :VEREN, :T)"_s);
        const QStringList states = {u"Bekliyor"_s, u"Tamamlandı"_s, u"Tamamlandı"_s, u"İptal"_s};
        // The follow-up tables take their keys from the quotation generator, as the program does.
        qint64 id = reserveIds(tr, u"GEN_TEKLIF_ID"_s, sizes.calls() + sizes.appointments() + sizes.tasks());
        // Sets the four parameters all three statements have in common. The captured id moves on
        // with each call, so calls, appointments and tasks take consecutive parts of one key block
        // and no key occurs twice among them. The block was reserved after that of the quotations,
        // so it does not overlap theirs either.
        auto common = [&](fb::Statement &st, const QDate &date) {
            st.setParam(u"ID"_s, id++);
            st.setParam(u"T"_s, date);
            st.setParam(u"CARI"_s, customers[rnd.bounded(static_cast<quint32>(customers.size()))]);
            st.setParam(u"KONU"_s, kSubjects[rnd.bounded(kSubjects.size())]);
        };
        for (int i = 0; i < sizes.calls(); ++i) {
            common(call, today.addDays(-rnd.bounded(days)));
            call.setParam(u"KISI"_s, kPeople[rnd.bounded(kPeople.size())]);
            // Working hours: from 9:00 to 17:59.
            call.setParam(u"SAAT"_s, QTime(9 + rnd.bounded(9), rnd.bounded(60)));
            call.setParam(u"PERSONEL"_s, kRepresentatives[rnd.bounded(kRepresentatives.size())]);
            // Any non-zero draw counts as incoming, so about two calls in three are.
            call.setParam(u"TUR"_s, rnd.bounded(3) ? u"Gelen Çağrı"_s : u"Giden Çağrı"_s);
            load.run(call, rCagri);
        }
        for (int i = 0; i < sizes.appointments(); ++i) {
            // Reaches up to 30 days ahead, so that some appointments are still to come; with one
            // year of data the earliest lies 334 days back. Calls, in contrast, never lie in the
            // future.
            common(appointment, today.addDays(30 - rnd.bounded(days)));
            // Appointments begin on the hour or the half hour, from 9:00 to 17:30.
            appointment.setParam(u"SAAT"_s, QTime(9 + rnd.bounded(9), rnd.bounded(2) * 30));
            appointment.setParam(u"ALAN"_s, kRepresentatives[rnd.bounded(kRepresentatives.size())]);
            appointment.setParam(u"VEREN"_s, kRepresentatives[0]);
            appointment.setParam(u"DURUM"_s, states[rnd.bounded(states.size())]);
            load.run(appointment, rRandevu);
        }
        for (int i = 0; i < sizes.tasks(); ++i) {
            // Kept in a variable because the end date is counted from it, 1 to 14 days later.
            const QDate start = today.addDays(30 - rnd.bounded(days));
            common(task, start);
            task.setParam(u"BIT"_s, start.addDays(rnd.bounded(1, 15)));
            task.setParam(u"ALAN"_s, kRepresentatives[rnd.bounded(kRepresentatives.size())]);
            task.setParam(u"VEREN"_s, kRepresentatives[0]);
            task.setParam(u"DURUM"_s, states[rnd.bounded(states.size())]);
            load.run(task, rGorev);
        }
    }
    // Completes the load, so the statistics below run in a transaction that holds no more inserts.
    load.commit();
    {
        // As a restore leaves a database: index statistics read off the loaded rows, so the
        // optimizer weighs the indexes by what they hold rather than by the empty tables.
        QStringList indexes;
        {
            // The names are collected first and the statement goes out of scope before any index
            // is touched, so no cursor is open during the updates. TRIM removes the blanks that
            // pad Firebird's system names, and COALESCE counts a NULL flag as a user index.
            fb::Statement names(
                att, tr, u"SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"_s);
            names.open();
            while (names.fetch())
                indexes << names.value(0).toString();
        }
        // The names are quoted to keep their exact spelling, with inner quotes doubled: a"b
        // becomes "a""b". The copy is needed because replace() changes the string it is called on,
        // and name is const.
        for (const QString &name : std::as_const(indexes))
            fb::executeImmediate(tr, u"SET STATISTICS INDEX \"%1\""_s.arg(QString(name).replace(u'"', u"\"\""_s)));
        // Firebird carries out the recalculation when the transaction commits, so this has to come
        // before the detach.
        tr.commit();
    }
    att.detach();
    fb::ConnectionParams done{path, u"SYSDBA"_s, QString()};
    done.writes = fb::ConnectionParams::Writes::Forced;
    done.pageBuffers = -1; // the program's own openings measure with the server's cache
    // Opened only to store the two settings. It lies before the final time reading, so the switch
    // back is part of the total.
    att.attach(done);
    att.detach();
    g.totalSeconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;

    // These are copies of the counters, so the list must be filled after the last insert; a row
    // run later would be missing from both the table figures and totalRows.
    g.tables = {rGroups, rCari, rStok, rKur, rTeklif, rSatir, rSiparis, rSiparisSatir, rTeslimat,
                rCagri, rRandevu, rGorev};
    for (const TableRate &r : g.tables)
        g.totalRows += r.rows;
    return g;
}

} // namespace bench
