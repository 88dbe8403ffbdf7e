// Benchmark tool: builds a company database of realistic size and prints, measured
// in one run, list open time against a raw OO API fetch, memory per listed row, the
// list's Excel export against libxlsxwriter alone, and round trips and time per
// posted quotation line through a Firebird server.

#include "ExportBench.h"
#include "Generator.h"
#include "ImportBench.h"
#include "LinkBench.h"
#include "ListBench.h"
#include "PlanBench.h"
#include "PostBench.h"
#include "RaporBench.h"
#include "ReportBench.h"
#include "UiBench.h"

#include "ToolConsole.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/Error.h"
#include "fb/SqlParams.h"

#include <QCommandLineParser>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using kv::tool::err;
using kv::tool::out;

namespace {

// Progress goes to stdout at once, flushed line by line, because generation and measuring can run
// for minutes. The figures themselves are not sent here: main gathers them in its report list and
// prints them after the last measurement. The generator also gets this function as its progress
// callback, so the signature must stay void(const QString &).
void say(const QString &line)
{
    out() << line << u'\n' << Qt::flush;
}

// CommandLine takes this text as its help, and main prints it again on stderr after an unexpected
// argument. The defaults in brackets are typed in by hand: the 5 for --tekrar, the 50 for --kayit
// and the 10000 for --aktarim repeat the literals passed to count() in main, so a change there has
// to be made here as well.
const QString kHelp = uR"(Kullanım / Usage: velvora-benchmark [seçenekler / options]

Gerçekçi büyüklükte bir şirket veri tabanı oluşturur (satırlar veri tabanının kendi
tetikleyicileriyle hesaplanır) ve aynı çalıştırmada ölçer: teklif listesinin açılış
süresi ile aynı sorgunun ham OO API ile getirilmesi, listelenen satır başına bellek,
listenin Excel'e aktarılması ile aynı hücrelerin doğrudan libxlsxwriter ile yazılması,
ürünlerin bir .xlsx sayfasından aktarılması ile aynı satırların tek hazır cümleyle eklenmesi,
ve Firebird sunucusu üzerinden tek bir teklif satırı kaydının gidiş-dönüş sayısı ve süresi.
Builds a company database of realistic size (rows computed by the database's own
triggers) and measures in one run: quotation list open time against a raw OO API
fetch of the same statement, memory per listed row, the list's Excel export against
writing the same cells with libxlsxwriter directly, the product import from an .xlsx
sheet against inserting the same rows with one prepared statement, and the round trips and time of
posting one quotation line through a Firebird server.

Seçenekler / Options:
  --klasor, --folder KLASÖR        Çalışma klasörü (KV_BENCHMARK.FDB buraya yazılır); verilmezse
                                   geçici bir klasör. / Work folder; a temporary one by default.
  --sakla, --keep                  Oluşturulan veri tabanlarını silmez. / Keeps the databases made.
  --musteri, --customers N         Müşteri sayısı (5000). / Number of customers.
  --urun, --products N             Ürün sayısı (10000). / Number of products.
  --teklif, --quotations N         Teklif sayısı (20000). / Number of quotations.
  --satir, --lines N               Teklif başına satır (10). / Lines per quotation.
  --tekrar, --repeat N             Liste ölçümü tekrarı, bir ısınma turundan sonra (5).
                                   List measurement rounds after one warm-up.
  --kayit, --posts N               Sunucu üzerinden kaydedilecek yeni satır sayısı (50).
                                   New lines posted through the server.
  --olcek, --scale                 On yıllık yoğun bir ofis: 100.000 teklif × 10 satır, 20.000 müşteri,
                                   50.000 ürün, on yıla yayılmış; açıkça verilen sayılar geçerlidir.
                                   Ten years of a busy office; numbers given explicitly still apply.
  --aktarim, --import N            Excel'den aktarılacak ürün satırı sayısı (10000).
                                   Product rows imported from an .xlsx sheet.
  --sunucu, --server HOST          Firebird sunucusu ("127.0.0.1" ya da "host/port");
                                   varsayılan KV_TEST_SERVER. / Default KV_TEST_SERVER.
  --sunucu-sifre, --server-password ŞİFRE
                                   Sunucudaki SYSDBA şifresi; varsayılan KV_TEST_SERVER_PASSWORD.
                                   Komut satırı süreç listesinde herkese görünür: değişkeni kullanın.
                                   SYSDBA password on the server. The command line is visible to
                                   every local account: prefer the variable.
  --sunucu-klasor, --server-folder KLASÖR
                                   Sunucunun firebird kullanıcısının yazabildiği yerel klasör;
                                   varsayılan KV_TEST_SERVER_DIR. / Local folder the server's
                                   firebird user can write.
  --gecikme, --delay MS            Sunucuya giden bağlantıya eklenen gidiş-dönüş gecikmesi: giriş, teklif
                                   formu, satır kaydı, Kaydet, PDF, --yazdir-pdf, rapor listeleri ve uyarılar
                                   0 ms'de ve MS'de ölçülür (en az 3 tur). / Round-trip delay added to the
                                   link to the server: the office's actions are measured at 0 and at MS.
  --yalniz-gecikme, --delay-only   Yalnız gecikmeli bağlantı ölçümü (veri üretiminden sonra).
                                   Only the delayed-link part (after the generation).
  --paylasilan-sifre, --shared-password
                                   Gecikmeli bağlantıda ofis, kullanıcı hesaplarına taşınmadan önceki
                                   gibi kurulur: herkes veri tabanı sahibi olarak bağlanır, şifresi
                                   Db_Ayar.ini'de. Karşılaştırma içindir; varsayılan, her kullanıcının
                                   sunucuya kendi hesabıyla bağlandığı ofistir. / The delayed-link
                                   office as before accounts of their own: everybody connects as the
                                   owner, whose password is in Db_Ayar.ini. For comparison; by default
                                   each user signs in to the server as himself.
  -h, --help, --yardim             Bu yardımı gösterir. / Shows this help.

Sunucu verilmezse satır kaydı ölçümü atlanır. ./scripts/benchmark.sh sunucuyu başlatır ve
bu değişkenleri ayarlar. / Without a server the line post part is skipped;
./scripts/benchmark.sh starts a server and sets these variables.
)"_s;

// Built on the first call and then shared by both num() overloads, so the report does not follow
// the machine's own locale. Turkish writes a dot between thousands and a comma before decimals,
// the form the typed-in targets such as 1,5 and 1.000 ms also use.
const QLocale &trLocale()
{
    static const QLocale l(QLocale::Turkish, QLocale::Turkey);
    return l;
}

// Fixed notation, never an exponent, rounded to the given decimals: num(1234.56, 1) gives 1.234,6.
QString num(double v, int decimals)
{
    return trLocale().toString(v, 'f', decimals);
}
// The number of arguments picks the overload. A call with one argument lands here even when the
// value is a double, which then loses its fraction: num(3.7) would print 3. Times and ratios
// therefore have to pass their decimals.
QString num(qint64 v)
{
    return trLocale().toString(v);
}

// The result is only text for the report. A missed target does not change the exit status, so a
// script that wants to act on targets has to read the output.
QString verdict(bool ok)
{
    return ok ? u"✓ hedefte (within target)"_s : u"✗ hedefin üstünde (above target)"_s;
}

// The vector is taken by value because sorting reorders it, and the caller still needs its own
// copy for tripRange(). With an even count the upper of the two middle values is returned, so the
// result is a count that really occurred: {5, 3, 4, 3} sorts to {3, 3, 4, 5} and gives 4.
quint64 medianTrips(std::vector<quint64> v)
{
    // Without this test the index below would read past the end of an empty vector.
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Shows the spread that a median hides: {3, 5, 3} gives 3–5, while {3, 3, 3} gives a plain 3. An
// empty vector must be caught first, because minmax_element would return end iterators that cannot
// be dereferenced.
QString tripRange(const std::vector<quint64> &v)
{
    if (v.empty())
        return u"-"_s;
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return *lo == *hi ? QString::number(*lo) : u"%1–%2"_s.arg(*lo).arg(*hi);
}

// Drops the first sample, whose post also prepares the statements, so that medians describe the
// steady state: {9, 2, 3} becomes {2, 3}. A lone sample is kept, as with --kayit 1, so the median
// still has a value to work on.
std::vector<double> tail(const std::vector<double> &v)
{
    return v.size() > 1 ? std::vector<double>(v.begin() + 1, v.end()) : v;
}

// The same cut for round-trip counts. Times and trips of one series must lose the same element, or
// the printed median time and median trips would describe different posts.
std::vector<quint64> tail(const std::vector<quint64> &v)
{
    return v.size() > 1 ? std::vector<quint64>(v.begin() + 1, v.end()) : v;
}

QString valueText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return u"boş (null)"_s;
    return num(v.toDouble(), 2);
}

} // namespace

// Arguments are settled first, then the database is generated, measured part by part and reported
// at the end. The exit status is 2 for bad arguments and 1 when a folder cannot be made or an
// fb::Error ends the run. A failed line post also gives 1, but the remaining parts still run and
// the report is still printed.
int main(int argc, char **argv)
{
    // The main window is measured too; without a display it is drawn off screen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin inside this constructor, so the environment variable above has
    // to be set before it. A QCoreApplication would not do, since widgets are created and painted
    // later.
    QApplication app(argc, argv);
    // The windows name the signed-in company and user from the registry; here none is open.
    kv::TFrm_DataModule_Firma registry;
    // The global points at an object on main's stack, which outlives all the measurements below.
    // It is declared after app, so it is also destroyed before the application object.
    kv::Frm_DataModule_Firma = &registry;
    QCoreApplication::setApplicationName(u"velvora-benchmark"_s);

    // Options have to be registered through opt before parse() is called further down; each
    // returned QCommandLineOption is kept because isSet() and value() are asked with it later.
    kv::tool::CommandLine line(kHelp);
    // The second argument tells whether the option takes a value. The first name in the list is
    // the one count() quotes in its error message, so the Turkish name comes first.
    const auto opt = [&](const QStringList &names, bool value) { return line.option(names, value); };
    const auto oFolder = opt({u"klasor"_s, u"folder"_s}, true);
    const auto oKeep = opt({u"sakla"_s, u"keep"_s}, false);
    const auto oCustomers = opt({u"musteri"_s, u"customers"_s}, true);
    const auto oProducts = opt({u"urun"_s, u"products"_s}, true);
    const auto oQuotations = opt({u"teklif"_s, u"quotations"_s}, true);
    const auto oLines = opt({u"satir"_s, u"lines"_s}, true);
    const auto oRepeat = opt({u"tekrar"_s, u"repeat"_s}, true);
    const auto oPosts = opt({u"kayit"_s, u"posts"_s}, true);
    const auto oScale = opt({u"olcek"_s, u"scale"_s}, false);
    const auto oImport = opt({u"aktarim"_s, u"import"_s}, true);
    const auto oServer = opt({u"sunucu"_s, u"server"_s}, true);
    const auto oServerPass = opt({u"sunucu-sifre"_s, u"server-password"_s}, true);
    const auto oServerDir = opt({u"sunucu-klasor"_s, u"server-folder"_s}, true);
    const auto oDelay = opt({u"gecikme"_s, u"delay"_s}, true);
    const auto oLinkOnly = opt({u"yalniz-gecikme"_s, u"delay-only"_s}, false);
    const auto oShared = opt({u"paylasilan-sifre"_s, u"shared-password"_s}, false);

    // A returned number means the run ends here with that status; an empty optional means carry
    // on.
    if (const std::optional<int> exit = line.parse(app.arguments()))
        return *exit;
    const QCommandLineParser &p = line.parser();
    // Stray words stop the run instead of being ignored. With --sakla 5, for example, the flag
    // takes no value, so the 5 is left over as a positional argument and is reported here before a
    // long generation starts with settings the user did not mean.
    if (!p.positionalArguments().isEmpty()) {
        err() << u"Beklenmeyen argüman / unexpected argument: "_s << p.positionalArguments().join(u' ')
              << u"\n\n"_s << kHelp;
        return 2;
    }
    // Set by count() and tested once after all the numbers have been read, so a command line with
    // several bad numbers gets a message for each of them in one go.
    bool badNumber = false;
    // An option that is not given returns its default without checking it against min. A given one
    // must be a whole number of at least min: --musteri=abc fails the conversion, --musteri=0
    // fails the limit of 1.
    auto count = [&](const QCommandLineOption &o, int def, int min) {
        if (!p.isSet(o))
            return def;
        bool ok = false;
        const int v = p.value(o).toInt(&ok);
        if (!ok || v < min) {
            err() << u"Geçersiz sayı / invalid number: --"_s << o.names().constFirst() << u' ' << p.value(o)
                  << u" (en az / at least "_s << min << u")\n"_s;
            badNumber = true;
        }
        // After an error this value is still returned, so callers must not use it before badNumber
        // has been tested.
        return v;
    };
    bench::Sizes sizes;
    // The scale figures are written into sizes before count() reads the same fields as defaults.
    // That order is what lets explicit numbers win: --olcek --teklif 500 gives 500 quotations but
    // keeps 20000 customers, 50000 products and ten years.
    if (p.isSet(oScale)) {
        sizes.customers = 20000;
        sizes.products = 50000;
        sizes.quotations = 100000;
        sizes.linesPerQuotation = 10;
        sizes.years = 10;
    }
    sizes.customers = count(oCustomers, sizes.customers, 1);
    sizes.products = count(oProducts, sizes.products, 1);
    sizes.quotations = count(oQuotations, sizes.quotations, 1);
    // Zero is accepted here, unlike for the three counts above, so quotations without lines can be
    // generated.
    sizes.linesPerQuotation = count(oLines, sizes.linesPerQuotation, 0);
    const int rounds = count(oRepeat, 5, 1);
    const int posts = count(oPosts, 50, 1);
    const int importRows = count(oImport, 10000, 1);
    // Zero, the default, leaves out the delayed-link part and also keeps SYSDBA as owner of the
    // generated database. A positive value makes bench::linkOwner() the owner, so this number has
    // an effect before generation, not just at the end.
    const int delay = count(oDelay, 0, 0);
    const bool linkOnly = p.isSet(oLinkOnly);
    const bool sharedPassword = p.isSet(oShared);
    // Nothing has been created on disk up to this point, so returning leaves nothing to clean up.
    if (badNumber)
        return 2;
    const bool keep = p.isSet(oKeep);

    bench::ServerTarget server;
    // The command line wins over the environment for host, password and folder alike. Unset
    // variables give empty strings, and the server parts later test host and folder for being
    // empty to decide whether to skip.
    server.host = p.isSet(oServer) ? p.value(oServer) : qEnvironmentVariable("KV_TEST_SERVER");
    server.password =
        p.isSet(oServerPass) ? p.value(oServerPass) : qEnvironmentVariable("KV_TEST_SERVER_PASSWORD");
    if (p.isSet(oServerPass))
        err() << u"Uyarı / Warning: --sunucu-sifre süreç listesinde herkese görünür; KV_TEST_SERVER_PASSWORD "
                 "değişkenini kullanın. / The password is visible in the process list; use "
                 "KV_TEST_SERVER_PASSWORD.\n"_s;
    server.folder = p.isSet(oServerDir) ? p.value(oServerDir) : qEnvironmentVariable("KV_TEST_SERVER_DIR");

    // Work folder and the database in it.
    std::unique_ptr<QTemporaryDir> temp;
    QString folder;
    // A folder named by the user is created when needed and stays afterwards; of its contents the
    // main function removes just the database file. In this branch temp stays null.
    if (p.isSet(oFolder)) {
        // The path is made absolute so that the database path built from it does not depend on the
        // working directory.
        folder = QDir(p.value(oFolder)).absolutePath();
        if (!QDir().mkpath(folder)) {
            err() << u"Klasör oluşturulamadı / cannot create folder: "_s << folder << u'\n';
            return 1;
        }
    } else {
        // QTemporaryDir replaces the XXXXXX with random characters, so runs side by side get
        // separate folders. The object has to live until main returns, because its destructor
        // deletes the folder.
        temp = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/velvora-benchmark-XXXXXX"_s);
        if (!temp->isValid()) {
            err() << u"Geçici klasör oluşturulamadı / cannot create a temporary folder\n"_s;
            return 1;
        }
        // With --sakla the automatic removal is turned off; otherwise the folder would vanish with
        // the kept database in it.
        temp->setAutoRemove(!keep);
        folder = temp->path();
    }
    const QString dbPath = QDir(folder).absoluteFilePath(u"KV_BENCHMARK.FDB"_s);
    // Deletes the database in a destructor so that it happens on each way out below, including the
    // early return after an fb::Error. It is declared after temp and therefore runs before it: the
    // file goes first, then the temporary folder. In a folder chosen by the user this is the step
    // that removes the database.
    struct RemoveDb
    {
        QString path;
        bool keep;
        ~RemoveDb()
        {
            if (!keep)
                QFile::remove(path);
        }
    } removeDb{dbPath, keep};

    // Result lines are gathered here and printed together after the last part, so they are not
    // mixed with the progress lines. An empty string added to the list becomes a blank line
    // between sections.
    QStringList report;
    // Changed in one place, when the line post fails, which is why that part can also use it to
    // test for its own success.
    int exitCode = 0;
    try {
        // 1. Generation.
        say(u"== Veri tabanı oluşturuluyor (building the database): %1"_s.arg(dbPath));
        // The three counts go in through one arg() call, which fills %1 to %3 in a single pass;
        // the chained calls then take the lowest number left, %4 and %5. The order of the calls
        // therefore has to follow the numbering.
        say(u"   %1 müşteri, %2 ürün, %3 teklif × %4 satır, %5 yıl (customers, products, quotations × lines, years)"_s
                .arg(num(sizes.customers), num(sizes.products), num(sizes.quotations))
                .arg(sizes.linesPerQuotation)
                .arg(sizes.years));
        // An earlier run with --sakla may have left a database of the same name in this folder. A
        // file that is not there makes remove() return false, which does not matter here.
        QFile::remove(dbPath);
        // For the delayed link the database goes to the server as an office's, owned by its account.
        const bench::Generated gen =
            bench::generateCompanyDatabase(dbPath, sizes, say, delay > 0 ? bench::linkOwner() : u"SYSDBA"_s);
        report << u"Veri üretimi (generation), tetikleyicilerle (through the triggers):"_s;
        report << u"  boş veri tabanı (empty database): %1 sn"_s.arg(num(gen.schemaSeconds, 2));
        // A table whose time came out as 0 seconds gets a rate of 0 instead of a division by zero.
        // Otherwise 20000 rows in 2.5 s print as 8.000 rows per second. The justified widths keep
        // the columns in line.
        for (const bench::TableRate &t : gen.tables)
            report << u"  %1 %2 satır (rows), %3 sn, %4 satır/sn (rows/s)"_s.arg(t.table.leftJustified(22))
                          .arg(num(t.rows).rightJustified(9), num(t.seconds, 2).rightJustified(7),
                               num(t.seconds > 0 ? static_cast<double>(t.rows) / t.seconds : 0.0, 0));
        // The overall rate divides total rows by total seconds. It is not an average of the table
        // rates, so large tables weigh more.
        report << u"  %1 %2 satır (rows), %3 sn, %4 satır/sn (rows/s)"_s
                      .arg(u"Toplam (overall)"_s.leftJustified(22))
                      .arg(num(gen.totalRows).rightJustified(9), num(gen.totalSeconds, 2).rightJustified(7),
                           num(gen.totalSeconds > 0 ? static_cast<double>(gen.totalRows) / gen.totalSeconds
                                                    : 0.0,
                               0));

        if (!linkOnly) {
            // The plans of the list statements: a table read in full is worth an index.
            say(u"== Sorgu planları (plans of the list statements)"_s);
            {
                // The same constant goes into the report text and into listPlans(), so the limit
                // shown is the limit applied. Small tables are left unmarked because reading them
                // in full costs little.
                constexpr qint64 kLarge = 10000;
                report << QString();
                report << u"Liste sorgularının planları (plans of the list statements); %1 satırdan büyük tablonun tam taraması (natural scan of a table over %1 rows) ⚠:"_s
                              .arg(num(kLarge));
                // A statement is marked with ⚠ when its list of natural scans is not empty, and
                // those tables are then named below the plan. The marker informs the reader; it
                // does not stop the run.
                for (const bench::StatementPlan &pl : bench::listPlans(dbPath, folder, kLarge)) {
                    report << u"  %1%2"_s.arg(pl.naturalScans.isEmpty() ? u"  "_s : u"⚠ "_s, pl.name);
                    report << u"      "_s + pl.plan;
                    if (!pl.naturalScans.isEmpty())
                        report << u"      tam tarama (natural scan): "_s + pl.naturalScans.join(u", "_s);
                }
            }

            // 2. List open: raw OO API fetch against Dataset::open() of Tbl_Teklif_Liste.
            say(u"== Teklif listesi ölçülüyor (measuring the quotation list)"_s);
            qint64 listRows = 0;
            {
                // The data module lives for this block, which covers the list, memory and Excel
                // export parts. The parts after it are given the database path instead of this
                // connection.
                kv::TFrm_DataModule dm;
                dm.connectToPath({dbPath, u"SYSDBA"_s, QString()});
                // Borrowed from the data module and valid as long as dm is; it must not be deleted
                // here.
                kv::Dataset *list = dm.Tbl_Teklif_Liste;
                const QString sql = list->selectSql();
                // The raw fetch is given nothing but the statement text, so it has no values for
                // parameters. If the list statement gains one, the run ends here with an error
                // instead of printing a ratio between two different queries.
                if (!fb::parseNamedParams(sql).names.isEmpty())
                    throw fb::Error(u"Liste sorgusunun parametreleri var; ham ölçüm yapılamaz: %1"_s.arg(sql));

                // Both readers run once without being recorded. Otherwise the one that went first
                // would pay for filling the page cache, and the dataset's first measured round
                // would include preparing its statement.
                bench::rawFetch(dm.IBDatabase, dm.IBTransaction, sql); // warm-up
                bench::datasetOpenMs(*list);
                std::vector<double> raw, ds, prep;
                qint64 rawRows = 0;
                // Raw fetch and dataset take turns within a round, so a slow spell of the machine
                // falls on both sides instead of on just one of them.
                for (int i = 0; i < rounds; ++i) {
                    const bench::RawFetch r = bench::rawFetch(dm.IBDatabase, dm.IBTransaction, sql);
                    raw.push_back(r.totalMs);
                    prep.push_back(r.prepareMs);
                    rawRows = r.rows;
                    ds.push_back(bench::datasetOpenMs(*list));
                }
                listRows = list->rowCount();
                // The ratio means something only if both sides read the same rows. A different
                // count ends the run through the outer catch.
                if (rawRows != listRows)
                    throw fb::Error(
                        u"Ham getirme %1 satır, Dataset %2 satır getirdi."_s.arg(rawRows).arg(listRows));
                const double rawMs = bench::median(raw);
                const double dsMs = bench::median(ds);
                // With a raw median of 200 ms and a dataset median of 280 ms the ratio is 1.4,
                // which is within the target of 1.5. A raw time of 0 gives a ratio of 0 instead of
                // a division by zero.
                const double ratio = rawMs > 0 ? dsMs / rawMs : 0.0;
                report << QString();
                // %3 occurs twice in this text, and arg() replaces both with the same number of
                // rounds, so no further argument is needed for the second one.
                report
                    << u"Teklif listesi (quotation list open), %1 satır, %2 sütun, %3 turun medyanı (median of %3 rounds):"_s
                           .arg(num(listRows))
                           .arg(list->fieldCount())
                           .arg(rounds);
                report
                    << u"  ham (raw OO API: prepare + openCursor + fetchNext) %1 ms, Dataset::open %2 ms, oran (ratio) %3 (hedef/target ≤ 1,5) %4"_s
                           .arg(num(rawMs, 1), num(dsMs, 1), num(ratio, 2), verdict(ratio <= 1.5));
                report
                    << u"  (hamın içindeki prepare / prepare within raw: %1 ms; Dataset hazırlanmış cümlesini yeniden kullanır / reuses its prepared statement)"_s
                           .arg(num(bench::median(prep), 2));

                // 3. Memory per listed row: a Dataset configured as Tbl_Teklif_Liste, opened for the first time.
                say(u"== Satır başına bellek ölçülüyor (measuring memory per row)"_s);
                // Adds up the bytes of the values themselves as the yardstick for the heap figure.
                // It uses the same statement, so both per-row figures describe the same columns.
                const bench::RawSize rawSize = bench::rawRowData(dm.IBDatabase, dm.IBTransaction, sql);
                qint64 heapGrowth = 0;
                qint64 freshRows = 0;
                {
                    // The list in the data module has been opened several times by now and already
                    // holds its memory, so its next open would show too little growth. A new
                    // Dataset with the same statement, table and key starts from nothing.
                    kv::Dataset fresh(u"Tbl_Teklif_Liste"_s);
                    fresh.setConnection(&dm.IBDatabase, &dm.IBTransaction);
                    fresh.setSelectSql(sql);
                    fresh.setUpdateTable(list->updateTable());
                    fresh.setKeyField(list->keyField());
                    // Taken after the setters and right before open(), so the difference covers
                    // opening and the rows held. The second reading has to stay inside this block,
                    // because leaving it destroys fresh and releases its rows.
                    const qint64 before = bench::heapInUse();
                    fresh.open();
                    heapGrowth = bench::heapInUse() - before;
                    freshRows = fresh.rowCount();
                }
                // At least 1, so an empty list does not divide by zero.
                const double rows = static_cast<double>(qMax<qint64>(1, freshRows));
                const double dsPerRow = static_cast<double>(heapGrowth) / rows;
                const double rawPerRow =
                    static_cast<double>(rawSize.bytes) / static_cast<double>(qMax<qint64>(1, rawSize.rows));
                // For example, a growth of 12,000,000 bytes over 20,000 rows is 600 bytes per row;
                // against 400 bytes of raw data that is a ratio of 1.5, within the target of 2.
                const double memRatio = rawPerRow > 0 ? dsPerRow / rawPerRow : 0.0;
                report << QString();
                report << u"Satır başına bellek (memory per listed row), %1 satır:"_s.arg(num(freshRows));
                report
                    << u"  Dataset %1 bayt/satır (bytes/row), ham veri (raw row data) %2 bayt/satır, oran (ratio) %3 (hedef/target ≤ 2) %4"_s
                           .arg(num(dsPerRow, 0), num(rawPerRow, 0), num(memRatio, 2), verdict(memRatio <= 2.0));
                report
                    << u"  Dataset: ilk open() çevresinde yığın artışı (heap growth around the first open()),"_s;
                report
                    << u"    mallinfo2() uordblks + hblkhd, malloc_trim(0) sonrası (after), toplam (total) %1 bayt."_s
                           .arg(num(heapGrowth));
                // By this rule an int column counts 2 + 4 = 6 bytes, and the text ABC counts 2 + 3
                // + 2 = 7. If the counting in rawRowData() changes, these lines have to change
                // with it, since they are plain text.
                report
                    << u"  Ham veri (raw row data): her satır ve sütun için getirildiği hâliyle değerin baytları —"_s;
                report << u"    her sütuna 2 bayt boş göstergesi (null indicator); metin: UTF-8 uzunluğu + 2;"_s;
                report
                    << u"    double/int64/timestamp/blob kimliği (blob id): 8; int/float/date/time: 4; smallint: 2."_s;

                // 4. Excel export of the list: 15 columns through kv::DatasetModel against libxlsxwriter alone.
                say(u"== Excel'e aktarma ölçülüyor (measuring the Excel export)"_s);
                // One list of fields is passed for the whole comparison, so a column added or
                // removed here changes the amount of work on both sides. The column count in the
                // report comes from the result, not from this list.
                const QStringList exportFields{u"ID"_s,
                                               u"EVRAK_NO"_s,
                                               u"TARIH"_s,
                                               u"UNVANI"_s,
                                               u"TEKLIFIN_KONUSU"_s,
                                               u"TEKLIF_TIPI"_s,
                                               u"TEKLIF_SON_DURUM"_s,
                                               u"PARA_BIRIMI"_s,
                                               u"UYGULANAN_KUR"_s,
                                               u"SATIS_TEMSILCISI"_s,
                                               u"PROJE_ADI"_s,
                                               u"GECERLILIK_TARIHI"_s,
                                               u"TOPLAM"_s,
                                               u"KDV_TOPLAM"_s,
                                               u"GENEL_TOPLAM"_s};
                // Fixed at three rounds; --tekrar does not reach the export or the import
                // measurement.
                const int exportRounds = 3;
                const bench::ExportFigures ex = bench::measureExport(*list, exportFields, folder, exportRounds);
                const double exModel = bench::median(ex.modelMs);
                const double exRaw = bench::median(ex.rawMs);
                const double exRatio = exRaw > 0 ? exModel / exRaw : 0.0;
                report << QString();
                report
                    << u"Excel'e aktarma (export), %1 satır × %2 sütun, %3 turun medyanı (median of %3 rounds):"_s
                           .arg(num(ex.rows))
                           .arg(ex.columns)
                           .arg(exportRounds);
                report
                    << u"  exportModelToXlsx (DatasetModel üzerinden / through DatasetModel) %1 ms, doğrudan libxlsxwriter (direct) %2 ms, oran (ratio) %3 (hedef/target ≤ 1,5) %4"_s
                           .arg(num(exModel, 1), num(exRaw, 1), num(exRatio, 2), verdict(exRatio <= 1.5));
                report
                    << u"  (ikisi de sabit bellek kipinde, aynı hücre türleri ve biçimleriyle / both in constant-memory mode, same cell types and formats;"_s;
                report
                    << u"   doğrudan yazım değerleri önceden okunmuş UTF-8 / sayı olarak alır / the direct writer gets the values read out beforehand;"_s;
                report << u"   dosya boyutu (file size) %1 / %2 bayt)"_s.arg(num(ex.modelBytes),
                                                                             num(ex.rawBytes));
            }

            // The product import from an .xlsx sheet against a prepared INSERT of the same rows.
            say(u"== Excel'den aktarım ölçülüyor (measuring the Excel import)"_s);
            {
                const int importRounds = 3;
                // The row count asked for comes from --aktarim, while the report prints the count
                // found in the result. Both kinds of timing come back as lists, one value per
                // round, and are reduced to medians here.
                const bench::ImportFigures im = bench::measureImport(dbPath, folder, importRows, importRounds);
                const double rawMs = bench::median(im.rawMs);
                const double importMs = bench::median(im.importMs);
                // The import side also reads and checks the file, and the raw side does not, so
                // the target of 1.5 leaves that extra work half of the raw time. A raw median of
                // 400 ms allows 600 ms for the whole import.
                const double ratio = rawMs > 0 ? importMs / rawMs : 0.0;
                report << QString();
                report << u"Excel'den ürün aktarımı (product import), %1 satır × %2 sütun, .xlsx %3 bayt, %4 turun medyanı (median of %4 rounds):"_s
                              .arg(num(im.rows))
                              .arg(im.columns)
                              .arg(num(im.fileBytes))
                              .arg(importRounds);
                report << u"  aktarım (import: dosya okuma + denetim + yazma + commit / file read + check + write + commit) %1 ms, tek hazır INSERT tek işlemde (one prepared INSERT, one transaction, commit) %2 ms, oran (ratio) %3 (hedef/target ≤ 1,5) %4"_s
                              .arg(num(importMs, 1), num(rawMs, 1), num(ratio, 2), verdict(ratio <= 1.5));
                report << u"  (ham INSERT değerleri önceden dönüştürülmüş alır, ID'yi cümlenin içinde üreteçten alır / the raw INSERT gets the values converted beforehand and its ID from the generator inside the statement)"_s;
            }

            // Main window: first paint of the quotation list, and typing into its filter row.
            say(u"== Ana pencere ölçülüyor (measuring the main window)"_s);
            {
                const bench::UiFigures ui = bench::measureMainWindow(dbPath, folder, rounds);
                // The budget lets reading cost half as much again as the raw fetch and adds the
                // fixed cost of a window without rows on top. With a raw fetch of 200 ms and an
                // empty window of 150 ms it is 1.5 × 200 + 150 = 450 ms.
                const double budget = 1.5 * ui.rawFetchMs + ui.emptyWindowMs;
                std::vector<double> keys = ui.keyMs;
                const double keyMedian = bench::median(keys);
                // The verdict on typing uses this maximum and not the median, since a single slow
                // key is what a user notices. An empty list has to be caught because max_element
                // would return its end iterator.
                const double keyMax = keys.empty() ? 0.0 : *std::max_element(keys.begin(), keys.end());
                report << QString();
                report << u"Ana pencere (main window), %1 güncel teklif listede (current quotations listed), %2 turun medyanı:"_s
                              .arg(num(ui.rows))
                              .arg(rounds);
                report << u"  açılış + ilk ekran dolusunun çizimi (open + first paint) %1 ms (hedef/target ≤ 400 ms) %2"_s
                              .arg(num(ui.firstPaintMs, 1), verdict(ui.firstPaintMs <= 400.0));
                report << u"  tüm satırlar arka planda okunup çizildi (every row read in the background and painted) %1 ms; bütçe (budget) 1,5 × ham getirme (raw fetch) %2 ms + boş pencere (empty window) %3 ms = %4 ms %5"_s
                              .arg(num(ui.fullWindowMs, 1), num(ui.rawFetchMs, 1), num(ui.emptyWindowMs, 1),
                                   num(budget, 1), verdict(ui.fullWindowMs <= budget));
                // This target is strict: a pause of exactly 100 ms is already above it, while the
                // opening targets accept their limit.
                report << u"  okuma sürerken pencerenin en uzun duraklaması (longest pause of the window while reading) %1 ms (hedef/target < 100 ms) %2"_s
                              .arg(num(ui.longestPauseMs, 1), verdict(ui.longestPauseMs < 100.0));
                report << u"  filtre satırına yazma (typing into the filter row) \"%1\" ve silme (and deleting it), %2 tuş (keys): medyan %3 ms, en çok (max) %4 ms (hedef/target < 100 ms) %5"_s
                              .arg(ui.typed)
                              .arg(ui.keyMs.size())
                              .arg(num(keyMedian, 1), num(keyMax, 1), verdict(keyMax < 100.0));
            }

            // Selectors: every customer / product listed.
            say(u"== Seçim pencereleri ölçülüyor (measuring the selectors)"_s);
            for (const bench::SelectorFigures &sel : bench::measureSelectors(dbPath, folder, rounds)) {
                // The same kind of budget as for the main window, with the grouped opening as the
                // fixed part, because a selector does that work before it lists everything.
                const double budget = 1.5 * sel.rawFetchMs + sel.groupedMs;
                report << QString();
                report << u"%1, %2 satır (rows), %3 turun medyanı:"_s.arg(sel.name, num(sel.rows)).arg(rounds);
                report << u"  açılış + tümü + çizim (open + all + paint) %1 ms; bütçe (budget) 1,5 × ham getirme (raw fetch) %2 ms + gruplu açılış (grouped open) %3 ms = %4 ms %5"_s
                              .arg(num(sel.allMs, 1), num(sel.rawFetchMs, 1), num(sel.groupedMs, 1), num(budget, 1),
                                   verdict(sel.allMs <= budget));
            }

            // The quotation editor on a long quotation.
            say(u"== Teklif formu ölçülüyor (measuring the quotation editor)"_s);
            {
                // 300 is the number of lines asked for; the report prints ed.lines, the number the
                // measurement returns.
                const bench::EditorFigures ed = bench::measureQuotationEditor(dbPath, folder, 300, rounds);
                const double budget = 1.5 * ed.rawFetchMs + ed.emptyOpenMs;
                report << QString();
                report << u"Teklif formu (quotation editor), %1 satırlı teklif (lines), %2 turun medyanı:"_s
                              .arg(ed.lines)
                              .arg(rounds);
                // The opening time is judged twice, and the results can differ. With a raw fetch
                // of 40 ms and 200 ms for a quotation without lines the budget is 260 ms, so an
                // opening of 280 ms meets the fixed target of 300 ms but exceeds the budget.
                report << u"  açılış + çizim (open + paint) %1 ms (hedef/target ≤ 300 ms) %2; bütçe (budget) 1,5 × ham getirme (raw fetch) %3 ms + satırsız teklif (quotation without lines) %4 ms = %5 ms %6"_s
                              .arg(num(ed.openMs, 1), verdict(ed.openMs <= 300.0), num(ed.rawFetchMs, 1),
                                   num(ed.emptyOpenMs, 1), num(budget, 1), verdict(ed.openMs <= budget));
            }

            // A quotation of a thousand lines, as ten years of quoting meet now and then.
            {
                // Judged against the fixed 300 ms alone, the same limit as for 300 lines, so more
                // than three times the lines get no extra time. No blank line is added first, so
                // the result appears under the section above.
                const bench::EditorFigures ed = bench::measureQuotationEditor(dbPath, folder, 1000, rounds);
                report << u"Teklif formu (quotation editor), %1 satırlı teklif (lines), %2 turun medyanı: açılış + çizim (open + paint) %3 ms (hedef/target ≤ 300 ms) %4"_s
                              .arg(ed.lines)
                              .arg(rounds)
                              .arg(num(ed.openMs, 1), verdict(ed.openMs <= 300.0));
            }

            // The order editor on a long order, and a transfer from a quotation.
            say(u"== Sipariş formu ölçülüyor (measuring the order editor)"_s);
            {
                const bench::EditorFigures ed = bench::measureDocumentEditor(dbPath, folder, 300, rounds, true);
                // The same formula as for the quotation editor, with an order without lines as the
                // fixed part, so the two editors can be compared directly.
                const double budget = 1.5 * ed.rawFetchMs + ed.emptyOpenMs;
                report << QString();
                report << u"Sipariş formu (order editor), %1 satırlı sipariş (lines), %2 turun medyanı:"_s
                              .arg(ed.lines)
                              .arg(rounds);
                report << u"  açılış + çizim (open + paint) %1 ms (hedef/target ≤ 300 ms) %2; bütçe (budget) 1,5 × ham getirme (raw fetch) %3 ms + satırsız sipariş (order without lines) %4 ms = %5 ms %6"_s
                              .arg(num(ed.openMs, 1), verdict(ed.openMs <= 300.0), num(ed.rawFetchMs, 1),
                                   num(ed.emptyOpenMs, 1), num(budget, 1), verdict(ed.openMs <= budget));
                // One figure comes back and no number of rounds is passed, so unlike its
                // neighbours this result is not labelled as a median. The 100 is written again in
                // the report text below, and the two have to be changed together.
                const double transfer = bench::measureTransfer(dbPath, folder, 100);
                report << u"Tekliften aktarım (transfer), 100 satır (lines): %1 ms (hedef/target ≤ 2000 ms) %2"_s
                              .arg(num(transfer, 1), verdict(transfer <= 2000.0));
            }

            // A long quotation printed with the standard template.
            say(u"== Rapor ölçülüyor (measuring a report)"_s);
            {
                // The template is looked up beside the executable, not in the working directory,
                // so the Rapor folder has to be there when the tool is run from another place.
                const QString layout = QCoreApplication::applicationDirPath() + u"/Rapor/Standart_Teklif.fr3"_s;
                const bench::ReportFigures rp = bench::measureReport(dbPath, folder, layout, 300, rounds);
                report << QString();
                report << u"Standart teklif şablonu (standard quotation template), %1 satır (lines), %2 sayfa (pages), %3 turun medyanı:"_s
                              .arg(rp.lines)
                              .arg(rp.pages)
                              .arg(rounds);
                // The verdict is on rp.totalMs as the measurement returns it. It is not added up
                // here from the two parts shown before it.
                report << u"  hazırlama (prepare) %1 ms + PDF %2 ms = %3 ms (hedef/target ≤ 1.000 ms) %4; %5 sayfa/saniye (pages per second)"_s
                              .arg(num(rp.prepareMs, 1), num(rp.pdfMs, 1), num(rp.totalMs, 1), verdict(rp.totalMs <= 1000.0),
                                   num(rp.pagesPerSecond, 1));
            }

            // The report lists and the analysis.
            say(u"== Rapor listesi ve analiz ölçülüyor (measuring the report list and the analysis)"_s);
            {
                const bench::ReportListFigures rl = bench::measureLineReport(dbPath, folder, rounds);
                const double budget = 1.5 * rl.rawFetchMs + rl.emptyOpenMs;
                const double rows = static_cast<double>(qMax<qint64>(1, rl.rows));
                // Both figures are totals over the same rows, so they can be divided directly:
                // 900,000 bytes of growth against 600,000 bytes of raw data is 1.5. Only the
                // printed per-row values need the row count.
                const double memRatio = rl.rawRowBytes > 0 ? static_cast<double>(rl.heapGrowth) / static_cast<double>(rl.rawRowBytes) : 0.0;
                report << QString();
                report << u"Teklif satır raporu (quotation-line report), %1 satır, %2 turun medyanı:"_s.arg(num(rl.rows)).arg(rounds);
                report << u"  açılış + ilk ekran dolusunun çizimi (open + first paint) %1 ms (hedef/target ≤ 400 ms) %2"_s
                              .arg(num(rl.firstPaintMs, 1), verdict(rl.firstPaintMs <= 400.0));
                report << u"  tüm satırlar arka planda okunup çizildi (every row read in the background and painted) %1 ms; bütçe (budget) 1,5 × ham getirme (raw fetch) %2 ms + boş pencere (empty window) %3 ms = %4 ms %5"_s
                              .arg(num(rl.openMs, 1), num(rl.rawFetchMs, 1), num(rl.emptyOpenMs, 1), num(budget, 1),
                                   verdict(rl.openMs <= budget));
                report << u"  okuma sürerken pencerenin en uzun duraklaması (longest pause while reading) %1 ms (hedef/target < 100 ms) %2"_s
                              .arg(num(rl.longestPauseMs, 1), verdict(rl.longestPauseMs < 100.0));
                report << u"  bellek (memory): pencere açık ve çizilmişken yığın artışı (heap growth, window open and painted) %1 bayt/satır, ham veri (raw row data) %2 bayt/satır, oran (ratio) %3 (hedef/target ≤ 2) %4"_s
                              .arg(num(static_cast<double>(rl.heapGrowth) / rows, 0),
                                   num(static_cast<double>(rl.rawRowBytes) / rows, 0), num(memRatio, 2),
                                   verdict(memRatio <= 2.0));
                report << u"Teklif analizi (quotation analysis), son bir yıl (the last year), %1 turun medyanı; Raporla = sorgu + gruplu tablo + grafik + çizim (statement + grouped grid + chart + paint):"_s.arg(rounds);
                // The heading is added before the loop because the analysis is measured in the
                // loop's range expression; the result stays alive until the loop ends. Each view
                // gets a ratio of its own, so a slow one is not hidden behind the others.
                for (const bench::AnalysisFigures &a : bench::measureAnalysis(dbPath, folder, rounds)) {
                    const double ratio = a.rawFetchMs > 0 ? a.runMs / a.rawFetchMs : 0.0;
                    report << u"  %1 (%2 satır / rows): Raporla %3 ms, ham getirme (raw fetch) %4 ms, oran (ratio) %5 (hedef/target ≤ 1,5) %6"_s
                                  .arg(a.view.leftJustified(28), num(a.rows), num(a.runMs, 1), num(a.rawFetchMs, 1),
                                       num(ratio, 2), verdict(ratio <= 1.5));
                }
            }

        }

        if (!linkOnly) {
            // 5. One line post through the server.
            say(u"== Sunucu üzerinden satır kaydı (line post through the server)"_s);
            report << QString();
            // Both host and folder are needed. A missing one is a normal way to run the tool: the
            // part is reported as skipped and the exit status stays 0. If both are missing, the
            // host is the one named.
            if (server.host.isEmpty() || server.folder.isEmpty()) {
                const QString why =
                    server.host.isEmpty()
                        ? u"sunucu verilmedi (no server: --sunucu / KV_TEST_SERVER)"_s
                        : u"sunucu klasörü verilmedi (no server folder: --sunucu-klasor / KV_TEST_SERVER_DIR)"_s;
                report << u"Satır kaydı (line post): ATLANDI (skipped) — %1."_s.arg(why);
                say(u"   atlandı (skipped): "_s + why);
            } else {
                // Declared outside the try block so that the reporting below can read it after the
                // measurement has succeeded.
                bench::PostFigures f;
                try {
                    f = bench::measureLinePosts(dbPath, server, gen, posts, keep);
                } catch (const fb::Error &e) {
                    // This error is caught here and not by the outer handler, because a server
                    // problem should not throw away the figures already gathered. The message
                    // takes the place of the results in the report.
                    report << u"Satır kaydı (line post): HATA (error) — %1"_s.arg(QString::fromUtf8(e.what()));
                    exitCode = 1;
                }
                // Nothing before this part changes exitCode, so 0 here means the measurement above
                // did not throw and f is filled.
                if (exitCode == 0) {
                    // With trips of {7, 3, 3, 4} the first post is dropped, the rest has a median
                    // of 3 and a range of 3–4, and the target of 3 is met. The 7 is not lost: it
                    // is printed separately as the first post.
                    const std::vector<quint64> steadyTrips = tail(f.insertPostTrips);
                    const quint64 trips = medianTrips(steadyTrips);
                    report
                        << u"Satır kaydı (line post), sunucu %1 üzerinden, sayan aktarıcı ile (through a counting relay), teklif %2 (%3 satır):"_s
                               .arg(server.host)
                               .arg(f.quotationId)
                               .arg(f.linesBefore);
                    report << u"  teklifi açma (open header + lines): %1 gidiş-dönüş (round trips)"_s.arg(
                        f.openTrips);
                    report << u"  append(): %1 gidiş-dönüş (round trips; üreteç değeri / generator value)"_s.arg(
                        tripRange(f.appendTrips));
                    // The count of posts includes the first one, while the median and range leave
                    // it out. The target is judged on the median, so a rare post with more trips
                    // shows in the range but does not fail it.
                    report
                        << u"  post() yeni satır (new line), %1 kayıt: medyan (median) %2 ms, %3 gidiş-dönüş (round trips; aralık/range %4), hedef/target ≤ 3 %5"_s
                               .arg(f.posts)
                               .arg(num(bench::median(tail(f.insertPostMs)), 2))
                               .arg(trips)
                               .arg(tripRange(steadyTrips), verdict(trips <= 3));
                    // front() on an empty vector is undefined, so the line is left out when no
                    // post was recorded.
                    if (!f.insertPostTrips.empty())
                        report << u"    ilk post (first post, statements prepared then): %1 gidiş-dönüş, %2 ms"_s
                                      .arg(f.insertPostTrips.front())
                                      .arg(num(f.insertPostMs.front(), 2));
                    const std::vector<quint64> editTrips = tail(f.editPostTrips);
                    // Edits are reported for comparison and have no target, so there is no verdict
                    // on this line.
                    report
                        << u"  setValue(MIKTAR) + post() var olan satır (existing line), %1 kayıt: medyan %2 ms, %3 gidiş-dönüş (aralık/range %4)"_s
                               .arg(f.editPostTrips.size())
                               .arg(num(bench::median(tail(f.editPostMs)), 2))
                               .arg(medianTrips(editTrips))
                               .arg(tripRange(editTrips));
                    if (!f.editPostTrips.empty())
                        report << u"    ilk düzenleme (first edit, statement prepared then): %1 gidiş-dönüş"_s
                                      .arg(f.editPostTrips.front());
                    // These values show that the work of the triggers came back to the client: the
                    // new line's total is filled in, and the header total can be compared before
                    // and after the posts. A total that stayed null would print as boş (null).
                    report
                        << u"  yeniden okunan değerler (re-read values): son satırın SATIR_TOPLAM %1; başlık GENEL_TOPLAM önce %2, sonra %3"_s
                               .arg(valueText(f.lineTotal), valueText(f.headerTotalBefore),
                                    valueText(f.headerTotalAfter));
                    report
                        << u"  (gidiş-dönüş: istemcinin yanıt aldıktan sonra yeniden göndermeye başlaması; sayım fazla olabilir, eksik olamaz /"_s;
                    report
                        << u"   round trip: the client starts sending after having received; the count can overstate, never understate)"_s;
                }
            }

        }

        // The office through a slow link: each goal's round trips and time without and with the delay.
        if (delay > 0) {
            say(u"== Gecikmeli bağlantı ölçülüyor (measuring through a delayed link): 0 ve %1 ms"_s.arg(delay));
            report << QString();
            // The same condition as for the line post. It is repeated because --yalniz-gecikme
            // skips that part entirely, and its message with it.
            if (server.host.isEmpty() || server.folder.isEmpty()) {
                report << u"Gecikmeli bağlantı (delayed link): ATLANDI (skipped) — sunucu verilmedi (no server)."_s;
            } else {
                // --tekrar can raise the number of rounds but not take it below three: 1 gives 3,
                // and 8 gives 8.
                const int linkRounds = qMax(3, rounds);
                // The order {0, delay} matters, because the results are read by position below:
                // front() as the direct link, back() as the delayed one. The 300 lines asked for
                // here are repeated as a literal in the heading that follows.
                const std::vector<bench::LinkFigures> all =
                    bench::measureLink(dbPath, folder, server, {0, delay}, 300, linkRounds, keep, sharedPassword);
                report << u"Sunucu üzerinden, gecikmeli aktarıcıyla (through the server and a delaying relay), %1 satırlı teklif (lines), %2 turun medyanı (median of %2 rounds, after one warm-up), %3:"_s
                              .arg(300)
                              .arg(linkRounds)
                              .arg(sharedPassword ? u"herkes veri tabanı sahibi olarak, şifresi Db_Ayar.ini'de (shared password)"_s
                                                  : u"her kullanıcı sunucuya kendi hesabıyla (each user on his own server account)"_s);
                const bench::LinkFigures &fast = all.front();
                const bench::LinkFigures &slow = all.back();
                for (size_t i = 0; i < slow.figures.size(); ++i) {
                    const bench::LinkFigure &s = slow.figures[i];
                    // The two runs are matched by position, which relies on both listing their
                    // actions in the same order. If the run without delay has fewer entries, the
                    // pointer is null and its three columns show a dash.
                    const bench::LinkFigure *f = i < fast.figures.size() ? &fast.figures[i] : nullptr;
                    const bench::LinkGoal &goal = s.goal;
                    // A goal of zero turns that half of the test off, and both halves must hold.
                    // With a goal of 1000 ms and no trip limit, 850 ms and 40 trips pass; with a
                    // limit of 10 trips the same result fails. Only the delayed run is judged.
                    const bool ok = (goal.ms <= 0 || s.ms <= goal.ms) && (goal.trips == 0 || s.trips <= goal.trips);
                    report << u"  %1"_s.arg(s.name);
                    // The first arg() call fills %1 to %3, the next %4 and the last %5 to %9.
                    // Passing the texts together in one call also keeps a % sign inside goal.text
                    // from being taken as a placeholder by a later call.
                    report << u"    0 ms: %1 gidiş-dönüş (round trips; %2), %3 ms | %4 ms: %5 gidiş-dönüş (%6), %7 ms — hedef/target %8 %9"_s
                                  .arg(f ? QString::number(f->trips) : u"-"_s, f ? tripRange(f->allTrips) : u"-"_s,
                                       f ? num(f->ms, 1) : u"-"_s)
                                  .arg(delay)
                                  .arg(QString::number(s.trips), tripRange(s.allTrips), num(s.ms, 1), goal.text,
                                       verdict(ok));
                }
                // With a delay of 80 ms the relay waits 40 ms each way, so an action that needs 5
                // round trips one after another spends at least 400 ms waiting for the link. That
                // is why trips are listed beside the times.
                report << u"  (gecikme: aktarıcı her yönde yarısını bekletir / the relay holds each direction back by half the delay)"_s;
            }
        }
    } catch (const fb::Error &e) {
        // The gathered report is not printed on this path. Returning still runs the destructors
        // above, so the database and the temporary folder are removed unless --sakla was given.
        err() << u"Hata / Error: "_s << QString::fromUtf8(e.what()) << u'\n' << Qt::flush;
        return 1;
    }

    out() << u"\n===== Kavrin Velvora ölçüm raporu (benchmark report) =====\n"_s;
    for (const QString &line : report)
        out() << line << u'\n';
    // The path is printed because a temporary folder has a random name that the user could not
    // otherwise know.
    if (keep)
        out() << u"\nVeri tabanı saklandı (kept): "_s << dbPath << u'\n';
    out() << Qt::flush;
    // Still 1 if the line post failed, otherwise 0, whatever the verdicts say and even when the
    // server parts were skipped.
    return exitCode;
}
