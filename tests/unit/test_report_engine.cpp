// The report engine on small layouts of our own: band order for master, detail
// and groups, page breaks and page numbers, stretching, expressions, display
// formats, notes, the variable resolver and data binding.

#include "ReportTestSupport.h"
#include "report/Expression.h"
#include "report/Formatting.h"
#include "report/PreparedPage.h"
#include "data/Dataset.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <ctime>

using namespace Qt::StringLiterals;
using kv::report::Engine;
using kv::report::PreparedItem;
using namespace reporttest;

namespace {

// Builds one memo as layout XML. The text is escaped here, so callers write plain quotes and tags,
// while extra goes in raw and must already be valid attributes. The four values are filled in by a
// single arg call: a chain of calls would take the %2 in a display format such as %2.2n for a
// placeholder.
QString memo(const QString &name, double top, const QString &text, const QString &extra = {})
{
    return u"<TfrxMemoView Name=\"%1\" Left=\"0\" Top=\"%2\" Width=\"500\" Height=\"18\" %3 Text=\"%4\"/>"_s.arg(
        name, QString::number(top), extra, text.toHtmlEscaped());
}

// Wraps finished object XML in a band element. Both attrs and objects are inserted unescaped, so a
// quote inside an attribute value has to be written as &#34; by the caller. cls fills the opening
// and the closing tag alike.
QString band(const QString &cls, const QString &name, double top, double height, const QString &attrs,
             const QString &objects)
{
    // One arg call for the six values again, because objects may carry percent signs from memo
    // formats.
    return u"<%1 Name=\"%2\" Left=\"0\" Top=\"%3\" Width=\"718\" Height=\"%4\" %5>%6</%1>\n"_s.arg(
        cls, name, QString::number(top), QString::number(height), attrs, objects);
}

// Customers in two groups; Ali has no quotation, so his row is left out.
void bindCustomersAndQuotations(Engine &engine)
{
    auto customers = table({u"GRUP"_s, u"AD"_s, u"ID"_s},
                           {{u"A"_s, u"Ayşe"_s, 1}, {u"A"_s, u"Ali"_s, 2}, {u"B"_s, u"Bora"_s, 3}});
    // T-2 belongs to customer 1 but stands after T-3, so the details must be picked by key, not by
    // being next to each other.
    auto quotations = table({u"MUSTERI_ID"_s, u"NO"_s, u"TUTAR"_s},
                            {{1, u"T-1"_s, 100}, {3, u"T-3"_s, 20}, {1, u"T-2"_s, 50.5}});
    // Ties ID in customers to MUSTERI_ID in quotations. With customer 1 current, the quotations
    // are T-1 and T-2; with customer 2 there are none.
    quotations->setMaster(customers, u"ID"_s, u"MUSTERI_ID"_s);
    engine.bind(u"Musteri"_s, customers);
    engine.bind(u"Teklif"_s, quotations);
}

// The shared layout of three tests. The band names matter: the aggregates refer to DD and MD, so
// renaming a band means changing those expressions too. The same SUM over DD stands in the detail
// footer and in the summary, where it has to cover different spans of rows.
QByteArray groupedLayout()
{
    // The group condition goes through the raw attrs of band and so uses &#34;, while the memo
    // texts hold ordinary quotes that memo escapes.
    return layoutXml(
        band(u"TfrxReportTitle"_s, u"Baslik"_s, 0, 20, {}, memo(u"M1"_s, 0, u"Teklif listesi"_s)) +
        band(u"TfrxGroupHeader"_s, u"GH"_s, 30, 20, u"Condition=\"Musteri.&#34;GRUP&#34;\""_s,
             memo(u"M2"_s, 0, u"Grup: [Musteri.\"GRUP\"]"_s)) +
        band(u"TfrxMasterData"_s, u"MD"_s, 60, 20, u"DataSetName=\"Musteri\""_s,
             memo(u"M3"_s, 0, u"[Line]. [Musteri.\"AD\"]"_s)) +
        band(u"TfrxDetailData"_s, u"DD"_s, 90, 20, u"DataSetName=\"Teklif\""_s,
             memo(u"M4"_s, 0, u"[Teklif.\"NO\"]: [<Teklif.\"TUTAR\">]"_s)) +
        band(u"TfrxFooter"_s, u"DF"_s, 120, 20, {}, memo(u"M5"_s, 0, u"Ara toplam: [SUM(<Teklif.\"TUTAR\">, DD)]"_s)) +
        band(u"TfrxGroupFooter"_s, u"GF"_s, 150, 20, {}, memo(u"M6"_s, 0, u"Grup sonu: [COUNT(MD)] müşteri"_s)) +
        band(u"TfrxReportSummary"_s, u"Ozet"_s, 200, 20, {},
             memo(u"M7"_s, 0, u"Genel toplam: [SUM(<Teklif.\"TUTAR\">, DD)], en büyük: [MAX(<Teklif.\"TUTAR\">, DD)]"_s)));
}

TEST(ReportEngine, MasterDetailAndGroupsPrintInOrder)
{
    QTemporaryDir dir;
    Engine engine;
    loadXml(engine, dir, groupedLayout());
    bindCustomersAndQuotations(engine);
    auto report = engine.prepare();
    ASSERT_EQ(report->pageCount(), 1);
    // Ali takes no line number and is not counted: Bora is 2 and each group counts one customer.
    // The detail footer starts afresh for each master, 100 + 50.5 = 150.5 and then 20, while the
    // summary adds up to 170.5.
    EXPECT_EQ(report->pageText(0), u"Teklif listesi\n"
                                   "Grup: A\n"
                                   "1. Ayşe\n"
                                   "T-1: 100\n"
                                   "T-2: 50,5\n"
                                   "Ara toplam: 150,5\n"
                                   "Grup sonu: 1 müşteri\n"
                                   "Grup: B\n"
                                   "2. Bora\n"
                                   "T-3: 20\n"
                                   "Ara toplam: 20\n"
                                   "Grup sonu: 1 müşteri\n"
                                   "Genel toplam: 170,5, en büyük: 100"_s);
}

TEST(ReportEngine, MasterWithoutDetailsPrintsWhenAsked)
{
    QTemporaryDir dir;
    Engine engine;
    QByteArray xml = groupedLayout();
    // Adds the attribute to the master band only, since the detail band's DataSetName is Teklif
    // and does not match.
    xml.replace("DataSetName=\"Musteri\"", "DataSetName=\"Musteri\" PrintIfDetailEmpty=\"True\"");
    loadXml(engine, dir, xml);
    bindCustomersAndQuotations(engine);
    const QString text = engine.prepare()->pageText(0);
    // Ali now takes number 2 and Bora moves to 3, and group A counts two. Ali's line is followed
    // directly by the group footer, so a master without details gets no subtotal line.
    EXPECT_TRUE(text.contains(u"Ara toplam: 150,5\n2. Ali\nGrup sonu: 2 müşteri\nGrup: B\n3. Bora"_s))
        << text.toStdString();
}

TEST(ReportEngine, UnboundDatasetPrintsNothingAndRestoresRows)
{
    QTemporaryDir dir;
    Engine engine;
    loadXml(engine, dir, groupedLayout());
    bindCustomersAndQuotations(engine);
    auto customers = engine.source(u"MUSTERI"_s); // names compare case-insensitively
    ASSERT_TRUE(customers);
    // Row 2 is Bora, the last one. Preparing walks through the rows, and whoever bound the source
    // expects to find it where it was left.
    customers->setCurrentRow(2);
    engine.prepare();
    EXPECT_EQ(customers->currentRow(), 2);

    // Unbinding the master: its bands print nothing, the notes say why.
    engine.bind(u"musteri"_s, nullptr);
    // Binding null drops the entry, here under a name in other case than the one it was bound
    // with. The quotations stay bound.
    EXPECT_EQ(engine.boundNames(), QStringList{u"Teklif"_s});
    QStringList notes;
    const auto report = engine.prepare(&notes);
    // The title and the summary do not depend on a dataset and still print. Over no rows SUM gives
    // 0, while MAX gives an empty value, so nothing follows the colon.
    EXPECT_EQ(report->pageText(0), u"Teklif listesi\nGenel toplam: 0, en büyük:"_s);
    // Several bands and memos of the layout refer to Musteri, yet a single note must come out for
    // it.
    EXPECT_EQ(notes.filter(u"Musteri"_s).size(), 1) << notes.join(u" | "_s).toStdString();

    // Bindings stay through loading another layout and clearing.
    engine.clear();
    EXPECT_TRUE(engine.layout().pages.empty());
    EXPECT_TRUE(engine.fileName().isEmpty());
    EXPECT_TRUE(engine.source(u"Teklif"_s));
}

// Runs 25 rows through pages that hold ten each, giving pages of 10, 10 and 5 rows. Header, ten
// rows and footer take 20 + 1000 + 20 = 1040 units, and an eleventh row would need 1140.
TEST(ReportEngine, PagesBreakAndCountThemselves)
{
    QTemporaryDir dir;
    Engine engine;
    // 10 rows of 100 units fit between header and footer on A4 with 10 mm margins.
    loadXml(engine, dir,
            layoutXml(band(u"TfrxPageHeader"_s, u"PH"_s, 0, 20, {}, memo(u"H"_s, 0, u"Sayfa [Page#] / [TotalPages#]"_s)) +
                      band(u"TfrxMasterData"_s, u"MD"_s, 40, 100, u"DataSetName=\"Satir\""_s,
                           memo(u"R"_s, 0, u"Satır [Satir.\"N\"]"_s)) +
                      band(u"TfrxPageFooter"_s, u"PF"_s, 200, 20, {},
                           memo(u"F"_s, 0, u"Alt [Page] ([SUM(<Satir.\"N\">)])"_s)) +
                      // On the page itself, outside bands: counts the rows before the page.
                      u"<TfrxMemoView Name=\"P\" Left=\"600\" Top=\"0\" Width=\"100\" Height=\"18\" Text=\"[COUNT()]\"/>"_s));
    QList<QVariantList> rows;
    for (int i = 1; i <= 25; ++i)
        rows.append(QVariantList{i});
    engine.bind(u"Satir"_s, table({u"N"_s}, rows));
    auto report = engine.prepare();
    ASSERT_EQ(report->pageCount(), 3);
    for (int page = 0; page < 3; ++page) {
        // The page total has to be right even on page 1, although it is known only once the last
        // page exists. The loose memo shares the header's line, set off by a tab, and shows 0, 10
        // and 20: it is worked out before its page's rows are counted.
        QStringList expected{u"Sayfa %1 / 3\t%2"_s.arg(page + 1).arg(page * 10)};
        int pageTotal = 0;
        // The upper limit is capped at 25 for the last page, which holds rows 21 to 25 only.
        for (int r = page * 10 + 1; r <= qMin(25, page * 10 + 10); ++r) {
            expected << u"Satır %1"_s.arg(r);
            pageTotal += r;
        }
        // The footer's total runs over the page's rows only.
        expected << u"Alt %1 (%2)"_s.arg(page + 1).arg(pageTotal);
        // The footer sums are 55, 155 and 115. A total that ran on from page to page would show
        // 210 on the second one.
        EXPECT_EQ(report->pageText(page), expected.join(u'\n'));
        EXPECT_EQ(report->pageSizeMm(page), QSizeF(210, 297));
    }
    // The footer sits at the bottom margin whatever the page holds.
    const auto &last = report->pages().back().items;
    // Takes the last page because its five rows leave a gap above the footer, which would show a
    // footer that merely follows the rows.
    const auto footer = std::find_if(last.begin(), last.end(), [](const PreparedItem &it) {
        return it.kind == PreparedItem::Text && it.text.text.startsWith(u"Alt"_s);
    });
    ASSERT_NE(footer, last.end());
    // Page height less the 10 mm bottom margin, turned into units, less the footer's own height of
    // 20.
    EXPECT_NEAR(footer->rect.top(), (297 - 10) * kv::report::UnitsPerMm - 20, 0.01);
}

// Three memos share one band: A stretches, B lies under it and C starts beside it, beyond A's
// right edge. Only what lies below the stretched memo may move.
TEST(ReportEngine, StretchedMemoGrowsItsBandAndPushesObjectsDown)
{
    QTemporaryDir dir;
    Engine engine;
    // 560 characters, far more than fit on one line of a memo 200 units wide.
    const QString longText = u"Uzun açıklama "_s.repeated(40);
    loadXml(engine, dir,
            layoutXml(band(u"TfrxMasterData"_s, u"MD"_s, 0, 40, u"DataSetName=\"S\" Stretched=\"True\""_s,
                           u"<TfrxMemoView Name=\"A\" Left=\"0\" Top=\"0\" Width=\"200\" Height=\"18\" "
                           "StretchMode=\"smActualHeight\" Text=\"[S.&#34;T&#34;]\"/>"_s +
                               u"<TfrxMemoView Name=\"B\" Left=\"0\" Top=\"20\" Width=\"200\" Height=\"18\" Text=\"Altında\"/>"_s +
                               u"<TfrxMemoView Name=\"C\" Left=\"300\" Top=\"20\" Width=\"200\" Height=\"18\" Text=\"Yanında\"/>"_s) +
                      band(u"TfrxReportSummary"_s, u"Son"_s, 100, 20, {}, memo(u"D"_s, 0, u"Bitti"_s))));
    engine.bind(u"S"_s, table({u"T"_s}, {{longText}}));
    auto report = engine.prepare();
    const auto &items = report->pages().front().items;
    // Finds a text item by its beginning. A missing one fails the test but yields an empty
    // rectangle, so the end iterator is not dereferenced.
    const auto find = [&](const QString &start) {
        const auto it = std::find_if(items.begin(), items.end(), [&](const PreparedItem &i) {
            return i.kind == PreparedItem::Text && i.text.text.startsWith(start);
        });
        EXPECT_NE(it, items.end()) << start.toStdString();
        return it == items.end() ? QRectF() : it->rect;
    };
    const QRectF a = find(u"Uzun"_s), b = find(u"Altında"_s), c = find(u"Yanında"_s), d = find(u"Bitti"_s);
    EXPECT_GT(a.height(), 100);                  // many lines at 200 units wide
    // In the layout A ends at 18 and B starts at 20, hence the 2.
    EXPECT_NEAR(b.top(), a.bottom() + 2, 0.5);   // moved down with it, the gap kept
    EXPECT_NEAR(c.top(), a.top() + 20, 0.01);    // beside it: stays
    // In the layout B ends at 38 of the band's 40 units. Those 2 spare units are not added below
    // the grown content, so the summary starts right at B's lower edge.
    EXPECT_NEAR(d.top(), b.bottom(), 0.5);       // the next band follows the grown one
}

// --- expressions ---

class TestContext : public kv::report::ExprContext
{
public:
    // Keyed as dataset, dot, field, for instance Satir.ADET. The lookup is exact, so expressions
    // in the tables must use the same case.
    QHash<QString, QVariant> fields;
    QHash<QString, QVariant> variables;
    QStringList notes;
    // A missing field gives an invalid value without a note, unlike a missing variable.
    QVariant field(const QString &ds, const QString &f) override { return fields.value(ds + u'.' + f); }
    // The note about an unknown name is written here, not by the evaluator. The fault test looks
    // for exactly these words when it evaluates Yok * 2.
    QVariant variable(const QString &name) override
    {
        if (!variables.contains(name))
            notes << u"Bilinmeyen ad: "_s + name;
        return variables.value(name);
    }
    // No value means that this context has no aggregates to offer. Max(3, 8) must still give 8
    // with it.
    std::optional<QVariant> aggregate(const kv::report::AggregateCall &) override { return std::nullopt; }
    void note(const QString &text) override { notes << text; }
};

// Both strings are UTF-8 and have to go through QString::fromUtf8, as they hold Turkish letters.
struct ExprCase
{
    const char *expression;
    const char *expected; // the value as a memo shows it
};

TEST(ReportExpression, EvaluatesWhatLayoutsWrite)
{
    // Some results come from rules that are easy to break. Round takes halves to the even
    // neighbour, so 2.5 gives 2 and 3.5 gives 4. Copy counts from 1, and a start past the end
    // gives an empty text. Between whole numbers, and works on bits: 6 and 3 is 2. A plus with a
    // text on its left joins, as in Adet1. UpperCase follows Turkish, turning i into a dotted
    // capital.
    const ExprCase cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"7 div 2", "3"},
        {"7 mod 2", "1"},
        {"7 / 2", "3,5"},
        {"-2 * -3", "6"},
        {"'Teklif ' + 'No'", "Teklif No"},
        {"'No: ' + IntToStr(5)", "No: 5"},
        {"'Adet' + 1", "Adet1"},
        {"'It''s'", "It's"},
        {"'a'#13#10'b'", "a\r\nb"},
        {"IIF(<Satir.\"ADET\"> > 3, 'çok', 'az')", "çok"},
        {"IIF(1 = 2, 'a', 'b')", "b"},
        {"<Satir.\"FIYAT\"> * <Satir.\"ADET\">", "62,5"},
        {"Satir.\"FIYAT\" * (1 - Satir.\"ISKONTO\")", "11,25"},
        {"Copy('Kavrin Velvora', 8, 7)", "Velvora"},
        {"Copy('abc', 5, 2)", ""},
        {"Length('çğü')", "3"},
        {"UpperCase('istanbul')", "İSTANBUL"},
        {"LowerCase('IŞIK')", "ışık"},
        {"Trim('  a b  ')", "a b"},
        {"Pos('v', 'Kavrin')", "3"},
        {"Round(2.5)", "2"},
        {"Round(3.5)", "4"},
        {"Trunc(-2.7)", "-2"},
        {"Abs(-3)", "3"},
        {"FormatFloat('#,##0.00', 1234.5)", "1.234,50"},
        {"Format('%2.2n', [1234.5])", "1.234,50"},
        {"Format('%d adet %s', [3, 'kalem'])", "3 adet kalem"},
        {"Format('%g', [2.5])", "2,5"},
        {"Format('%5.1f|%-4d|', [3.14159, 7])", "  3,1|7   |"},
        {"FormatDateTime('dd.mm.yyyy hh:nn', <Satir.\"TARIH\">)", "05.03.2024 14:30"},
        {"FormatDateTime('d mmmm yyyy, dddd', <Satir.\"TARIH\">)", "5 Mart 2024, Salı"},
        {"DateToStr(<Satir.\"TARIH\">)", "05.03.2024"},
        {"<Satir.\"TARIH\"> + 1 > <Satir.\"TARIH\">", "True"},
        {"FloatToStr(0.1 + 0.2)", "0,3"},
        {"Str(12.5)", "12,5"},
        {"Val('12,5') + 1", "13,5"},
        {"not (1 > 2) and ('a' < 'b')", "True"},
        {"<Line> mod 2 = 0", "True"},
        {"(<Line> = 4) or (1 / 0 = 1)", "True"},
        {"<Line> = 4 and 'a' = 'a'", "True"},
        {"6 and 3", "2"},
        {"5 <> 5", "False"},
        {"'10' = 10", "True"},
        {"Max(3, 8)", "8"},
        {"Sayfa + 1", "3"},
    };
    for (const ExprCase &c : cases) {
        // A new context for each case, so that a note from one expression cannot fail the next.
        TestContext ctx;
        ctx.fields = {{u"Satir.ADET"_s, 5},
                      {u"Satir.FIYAT"_s, 12.5},
                      {u"Satir.ISKONTO"_s, 0.1},
                      {u"Satir.TARIH"_s, QDateTime(QDate(2024, 3, 5), QTime(14, 30))}};
        ctx.variables = {{u"Line"_s, 4}, {u"Sayfa"_s, 2}};
        const auto e = kv::report::Expression::parse(QString::fromUtf8(c.expression));
        ASSERT_TRUE(e.isValid()) << c.expression << ": " << e.error().toStdString();
        // Compares the shown text, not the raw value, so this also fixes the decimal comma and how
        // dates and truth values are written.
        EXPECT_EQ(kv::report::valueText(e.evaluate(ctx)), QString::fromUtf8(c.expected)) << c.expression;
        // A right value with a note is still a failure. This is what proves that or stops early:
        // in (<Line> = 4) or (1 / 0 = 1) the division would leave a note if it were evaluated.
        EXPECT_TRUE(ctx.notes.isEmpty()) << c.expression << ": " << ctx.notes.join(u" | "_s).toStdString();
    }
}

// A context whose clock stands still at the last second of January in a leap year.
class ClockContext : public TestContext
{
public:
    // The 31st has no counterpart in February, so IncMonth(Date()) must come down to the 29th. The
    // late hour checks that DaysBetween counts calendar dates: against midnight of the same day it
    // gives 0, though nearly 24 hours lie between.
    QDateTime clock = QDateTime(QDate(2024, 1, 31), QTime(23, 59, 30));
    // Date(), Time() and Now() are expected to read this, which lets the table hold fixed results
    // for them.
    QDateTime now() override { return clock; }
};

TEST(ReportExpression, DateFunctionsInTurkishFormats)
{
    // A value shows the parts it has: a date alone, a time alone, or both once they are added.
    // DayOfWeek counts from Sunday as 1, so Tuesday 5 March 2024 is 3. From 31 January to 5 March
    // there are 29 + 5 = 34 days. Adding a year to 29 February gives the 28th.
    const ExprCase cases[] = {
        {"EncodeDate(2024, 3, 5)", "05.03.2024"},
        {"DateToStr(EncodeDate(1999, 12, 31) + 1)", "01.01.2000"},
        {"FormatDateTime('d mmmm yyyy dddd', EncodeDate(2024, 2, 29))", "29 Şubat 2024 Perşembe"},
        {"EncodeDate('2024', '3', '5') = StrToDate('05.03.2024')", "True"},
        {"EncodeTime(14, 5, 9, 0)", "14:05:09"},
        {"EncodeDate(2024, 3, 5) + EncodeTime(6, 30, 0, 0) - 1", "04.03.2024 06:30:00"},
        {"Date()", "31.01.2024"},
        {"Time()", "23:59:30"},
        {"Now()", "31.01.2024 23:59:30"},
        {"FormatDateTime('dd.mm.yyyy hh:nn:ss', Now())", "31.01.2024 23:59:30"},
        {"IncMonth(Date())", "29.02.2024"},
        {"IncMonth(EncodeDate(2024, 1, 31), -2)", "30.11.2023"},
        {"IncMonth(<Satir.\"TARIH\">, 12)", "05.03.2025 14:30:00"},
        {"IncDay(Date(), 29)", "29.02.2024"},
        {"IncYear(EncodeDate(2024, 2, 29))", "28.02.2025"},
        {"IncMonth('05.03.2024', 1)", "05.04.2024"},
        {"YearOf(Now())", "2024"},
        {"MonthOf(IncMonth(Date()))", "2"},
        {"DayOf(StrToDate('5.3.2024'))", "5"},
        {"DayOfWeek(EncodeDate(2024, 3, 5))", "3"},
        {"DayOfWeek(EncodeDate(2024, 3, 3))", "1"},
        {"DaysBetween(EncodeDate(2024, 3, 5), Date())", "34"},
        {"DaysBetween(Now(), EncodeDate(2024, 1, 31))", "0"},
        {"StrToDate('2024-03-05')", "05.03.2024"},
    };
    for (const ExprCase &c : cases) {
        ClockContext ctx;
        ctx.fields = {{u"Satir.TARIH"_s, QDateTime(QDate(2024, 3, 5), QTime(14, 30))}};
        const auto e = kv::report::Expression::parse(QString::fromUtf8(c.expression));
        ASSERT_TRUE(e.isValid()) << c.expression << ": " << e.error().toStdString();
        EXPECT_EQ(kv::report::valueText(e.evaluate(ctx)), QString::fromUtf8(c.expected)) << c.expression;
        EXPECT_TRUE(ctx.notes.isEmpty()) << c.expression << ": " << ctx.notes.join(u" | "_s).toStdString();
    }
}

// Sets the process's time zone for one scope (a POSIX rule, so no zone database is needed).
class TimeZoneScope
{
public:
    // Reads the old value before the body overwrites it. The environment belongs to the whole
    // process, so code running in other threads during the scope would see the changed zone too.
    explicit TimeZoneScope(const char *tz) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", tz);
        // The C library keeps the zone it has worked out; tzset makes it read TZ again.
        tzset();
    }
    ~TimeZoneScope()
    {
        // An empty TZ and an absent one mean different things to the C library, so each is put
        // back as it was found.
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        // Needed here as well, or later tests would go on with the zone of this scope.
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

TEST(ReportExpression, DayArithmeticIsWholeDaysAcrossDaylightSaving)
{
    // The object needs a name: an unnamed temporary would be destroyed at the end of this line and
    // the cases would run in the old zone. The rule reads as one hour ahead of UTC, with changes
    // on the last Sundays of March and October.
    const TimeZoneScope berlin("CET-1CEST,M3.5.0,M10.5.0/3"); // summer time from 31.03.2024 and to 27.10.2024
    // 31 March has 23 hours here and 27 October has 25. Adding 24 hours to their midnights would
    // give 01:00 on 1 April and 23:00 on 27 October, and dividing elapsed time would make the
    // difference 23/24 instead of 1.
    const ExprCase cases[] = {
        {"EncodeDate(2024, 3, 31) + 1", "01.04.2024"},
        {"EncodeDate(2024, 3, 31) + 1.5", "01.04.2024 12:00:00"},
        {"EncodeDate(2024, 10, 27) + 1", "28.10.2024"},
        {"EncodeDate(2024, 4, 1) - 1", "31.03.2024"},
        {"EncodeDate(2024, 4, 1) - EncodeDate(2024, 3, 31)", "1"},
        {"DaysBetween(EncodeDate(2024, 4, 1), EncodeDate(2024, 3, 30))", "2"},
        {"IncDay(EncodeDate(2024, 3, 30) + EncodeTime(12, 0, 0, 0), 1)", "31.03.2024 12:00:00"},
    };
    for (const ExprCase &c : cases) {
        TestContext ctx;
        EXPECT_EQ(kv::report::valueText(
                      kv::report::Expression::parse(QString::fromUtf8(c.expression)).evaluate(ctx)),
                  QString::fromUtf8(c.expected))
            << c.expression;
    }
}

TEST(ReportExpression, FaultsGiveEmptyValuesAndNotes)
{
    const struct
    {
        const char *expression;
        // A piece of the expected note, not its full wording.
        const char *note;
    } cases[] = {
        {"10 / 0", "sıfıra bölme"},
        {"7 mod 0", "sıfıra bölme"},
        {"Bilinmeyen(1)", "Bilinmeyen işlev"},
        {"1 +", "okunamadı"},
        {"IIF(1, 2", "okunamadı"},
        {"<Satir.\"ADET\"", "okunamadı"},
        {"'açık metin", "okunamadı"},
        {"Yok * 2", "Bilinmeyen ad"},
        {"EncodeDate(2023, 2, 29)", "geçersiz tarih"},
        {"EncodeDate(2024, 13, 1)", "geçersiz tarih"},
        {"EncodeTime(24, 0, 0, 0)", "geçersiz saat"},
        {"StrToDate('31.02.2024')", "tarih değil"},
    };
    for (const auto &c : cases) {
        TestContext ctx;
        // Evaluated without asking isValid, on purpose: an expression that could not be parsed
        // must report that as a note when it is evaluated, just as a division by zero does.
        const QVariant v = kv::report::Expression::parse(QString::fromUtf8(c.expression)).evaluate(ctx);
        // Accepts either an empty text or zero, since the cases differ in which of the two they
        // leave behind.
        EXPECT_TRUE(kv::report::valueText(v).isEmpty() || v.toInt() == 0) << c.expression;
        ASSERT_FALSE(ctx.notes.isEmpty()) << c.expression;
        EXPECT_TRUE(ctx.notes.join(u' ').contains(QString::fromUtf8(c.note))) << ctx.notes.join(u" | "_s).toStdString();
    }
    // Deep nesting is refused, not followed into a stack overflow.
    const QString deep = QString(100000, u'(') + u'1' + QString(100000, u')');
    // The brackets are balanced, so the text is well formed and only its depth of 100000 can be
    // the reason for refusing it.
    EXPECT_FALSE(kv::report::Expression::parse(deep).isValid());
}

TEST(ReportExpression, SplitsMemoTextAtItsDelimiters)
{
    using kv::report::splitExpressions;
    // Brackets inside a quoted text and nested brackets must not end the expression early. The
    // last bracket is not closed, so it stays in the plain text together with what follows it.
    const auto parts = splitExpressions(u"Toplam: [Format('[%s]', [<a>])] TL [eksik"_s);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].text, u"Toplam: "_s);
    EXPECT_TRUE(parts[1].isExpression);
    EXPECT_EQ(parts[1].text, u"Format('[%s]', [<a>])"_s);
    EXPECT_EQ(parts[2].text, u" TL [eksik"_s);
    // The delimiters can be given, and may be longer than one character; the expression comes back
    // without them.
    const auto custom = splitExpressions(u"a <%b%> c"_s, u"<%"_s, u"%>"_s);
    ASSERT_EQ(custom.size(), 3u);
    EXPECT_EQ(custom[1].text, u"b"_s);
}

TEST(ReportEngine, NamesVariablesResolverAndNotes)
{
    QTemporaryDir dir;
    Engine engine;
    // The names differ in case from what they refer to, such as ad for the column AD. Page numbers
    // appear with and without the hash sign, and Yok is used twice so that repeated notes would
    // show.
    const QString objects = memo(u"A"_s, 0, u"Ad: [Musteri.\"ad\"]"_s) + memo(u"B"_s, 20, u"Kullanıcı: [kullanici]"_s) +
                            memo(u"C"_s, 40, u"Firma: [firma] / [page#] / [TOTALPAGES]"_s) +
                            memo(u"D"_s, 60, u"Yok: [Yok]"_s) + memo(u"E"_s, 80, u"Yine: [Yok]"_s) +
                            memo(u"F"_s, 100, u"Sipariş: [Siparis.\"NO\"]"_s) +
                            memo(u"G"_s, 120, u"Tarih: [date]"_s);
    // The second argument holds the report's variables. The value of Firma is itself an
    // expression, here two texts joined, and not the text to print.
    loadXml(engine, dir,
            layoutXml(band(u"TfrxReportTitle"_s, u"T"_s, 0, 150, {}, objects),
                      u"<item Name=\" Genel\"/><item Name=\"Firma\" Value=\"'Velvora' + ' A.Ş.'\"/>"_s));
    engine.bind(u"MUSTERI"_s, table({u"AD"_s}, {{u"Selin"_s}}));
    QStringList asked;
    // Answers one name and returns no value for others, which tells the engine that the name is
    // unknown here too. Each question is recorded to check below what gets this far.
    engine.setVariableResolver([&](const QString &name) -> std::optional<QVariant> {
        asked << name;
        if (name.compare(u"KULLANICI"_s, Qt::CaseInsensitive) == 0)
            return QVariant(u"yonetici"_s);
        return std::nullopt;
    });
    QStringList notes;
    auto report = engine.prepare(&notes);
    // Names that cannot be resolved print as nothing, and the text around them stays.
    EXPECT_EQ(report->pageText(0), QString(u"Ad: Selin\nKullanıcı: yonetici\nFirma: Velvora A.Ş. / 1 / 1\nYok:\nYine:\n"
                                           "Sipariş:\nTarih: "_s + QDate::currentDate().toString(u"dd.MM.yyyy"_s)));
    // Asked only for what the engine does not know, with the name as written.
    asked.removeDuplicates();
    asked.sort();
    // firma, page#, TOTALPAGES and date are settled by the engine before the resolver is asked,
    // and the field of the unbound Siparis does not reach it either. Capitals sort before small
    // letters, hence this order.
    EXPECT_EQ(asked, (QStringList{u"Yok"_s, u"kullanici"_s}));
    EXPECT_EQ(notes.filter(u"'Yok'"_s).size(), 1) << notes.join(u" | "_s).toStdString();
    EXPECT_EQ(notes.filter(u"Siparis"_s).size(), 1);
    // One note for Yok despite its two memos and one for Siparis; nothing else may be reported.
    EXPECT_EQ(notes.size(), 2);

    // The same names again: the notes are per run, not kept from the last one.
    QStringList again;
    engine.prepare(&again);
    EXPECT_EQ(again, notes);
}

TEST(ReportEngine, DatesFollowTheEngineClock)
{
    QTemporaryDir dir;
    Engine engine;
    loadXml(engine, dir,
            layoutXml(band(
                u"TfrxReportTitle"_s, u"T"_s, 0, 60, {},
                memo(u"A"_s, 0, u"[Date] [Time] [DateToStr(Date())] [TimeToStr(Time())]"_s) +
                    memo(u"B"_s, 20, u"Vade: [IncMonth(Date, 1)] / [EncodeDate(YearOf(Now), 12, 31)]"_s))));
    // With a fixed clock the expected text can be written out. Date and Time must read it both as
    // bare names and as calls with brackets. 31 January plus a month gives 29 February in this
    // leap year.
    engine.setClock([] { return QDateTime(QDate(2024, 1, 31), QTime(8, 5, 0)); });
    QStringList notes;
    EXPECT_EQ(engine.prepare(&notes)->pageText(0),
              u"31.01.2024 08:05:00 31.01.2024 08:05:00\nVade: 29.02.2024 / 31.12.2024"_s);
    EXPECT_TRUE(notes.isEmpty()) << notes.join(u" | "_s).toStdString();
}

TEST(ReportEngine, ScriptsAreKeptButNotRun)
{
    QTemporaryDir dir;
    Engine engine;
    QByteArray xml = layoutXml(band(u"TfrxReportTitle"_s, u"T"_s, 0, 20, {}, memo(u"A"_s, 0, u"x"_s)));
    // The searched tag must match what layoutXml writes, or no script gets in. The line breaks are
    // character references because an XML parser turns raw ones inside an attribute into spaces.
    xml.replace("<TfrxReport Version=\"6.4.1\">",
                "<TfrxReport Version=\"6.4.1\" ScriptText.Text=\"procedure A(Sender: TfrxComponent);&#13;&#10;begin&#13;&#10;"
                "end;&#13;&#10;begin&#13;&#10;end.\">");
    loadXml(engine, dir, xml);
    QStringList notes;
    engine.prepare(&notes);
    EXPECT_TRUE(notes.isEmpty()) << "an empty script does nothing to run";

    // Set on the loaded layout directly. Unlike the script before, its main block has a statement,
    // which must lead to one note saying that the script is not run.
    engine.layout().script = u"begin\r\n  ShowMessage('merhaba');\r\nend."_s;
    engine.prepare(&notes);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.front().contains(u"betik"_s));
}

TEST(ReportEngine, HtmlTagsFormatOnlyWhenAllowed)
{
    QTemporaryDir dir;
    Engine engine;
    // memo escapes this once more, so the engine gets the tags and the &amp; just as written here.
    // Memo B, without the attribute, must print them unchanged.
    const QString text = u"<b>Kalın</b> ve <font color=\"#ff0000\">kırmızı</font> &amp; düz"_s;
    loadXml(engine, dir,
            layoutXml(band(u"TfrxReportTitle"_s, u"T"_s, 0, 60, {},
                           memo(u"A"_s, 0, text, u"AllowHTMLTags=\"True\""_s) + memo(u"B"_s, 30, text))));
    auto report = engine.prepare();
    EXPECT_EQ(report->pageText(0), u"Kalın ve kırmızı & düz\n"_s + text);
    const auto &items = report->pages().front().items;
    const auto html = std::find_if(items.begin(), items.end(), [](const PreparedItem &i) {
        return i.kind == PreparedItem::Text && i.text.text.startsWith(u"Kalın"_s);
    });
    ASSERT_NE(html, items.end());
    // One run for the bold word and one for the red one; the plain text between and after them has
    // none. Positions count in the text without tags, so the first run covers the 5 letters from
    // 0.
    ASSERT_EQ(html->text.runs.size(), 2);
    EXPECT_EQ(html->text.runs[0].start, 0);
    EXPECT_EQ(html->text.runs[0].length, 5);
    EXPECT_EQ(html->text.runs[0].style, kv::report::Font::Bold);
    // Alpha comes first: the six digits of the tag gain a fully opaque FF in front.
    EXPECT_EQ(html->text.runs[1].color, 0xFFFF0000u);
}

TEST(ReportEngine, DisplayFormatsUseTurkishSeparators)
{
    QTemporaryDir dir;
    Engine engine;
    loadXml(engine, dir,
            layoutXml(band(u"TfrxMasterData"_s, u"MD"_s, 0, 100, u"DataSetName=\"S\""_s,
                           memo(u"A"_s, 0, u"[S.\"TUTAR\"] TL"_s,
                                u"DisplayFormat.FormatStr=\"%2.2n\" DisplayFormat.Kind=\"fkNumeric\""_s) +
                               memo(u"B"_s, 20, u"[S.\"TUTAR\"]"_s,
                                    u"DisplayFormat.FormatStr=\"#,##0.0\" DisplayFormat.Kind=\"fkNumeric\""_s) +
                               memo(u"C"_s, 40, u"[S.\"TARIH\"]"_s,
                                    u"DisplayFormat.FormatStr=\"dd mmmm yyyy\" DisplayFormat.Kind=\"fkDateTime\""_s) +
                               memo(u"D"_s, 60, u"[S.\"ADI\"]/[S.\"SIFIR\"]"_s,
                                    u"DisplayFormat.FormatStr=\"%2.2n\" DisplayFormat.Kind=\"fkNumeric\" HideZeros=\"True\""_s))));
    // The negative amount checks sign, grouping and rounding together: .891 becomes ,89 with two
    // places and ,9 with one. In memo D the text Kalem passes through a numeric format unchanged,
    // while the zero is hidden and leaves nothing after the slash.
    engine.bind(u"S"_s, table({u"TUTAR"_s, u"TARIH"_s, u"ADI"_s, u"SIFIR"_s},
                              {{-1234567.891, QDate(2024, 3, 5), u"Kalem"_s, 0.0}}));
    EXPECT_EQ(engine.prepare()->pageText(0), u"-1.234.567,89 TL\n-1.234.567,9\n05 Mart 2024\nKalem/"_s);
}

TEST(ReportEngine, RichTextFromAFieldHasItsPlaceholdersFilled)
{
    QTemporaryDir dir;
    Engine engine;
    loadXml(engine, dir,
            layoutXml(band(u"TfrxMasterData"_s, u"MD"_s, 0, 40, u"DataSetName=\"Musteri\" Stretched=\"True\""_s,
                           u"<TfrxRichView Name=\"R\" Left=\"0\" Top=\"0\" Width=\"400\" Height=\"20\" "
                           "StretchMode=\"smActualHeight\" DataField=\"UST_BILGI\" DataSetName=\"Musteri\"/>"_s)));
    // The placeholder sits inside a bold group of the RTF, so it has to be filled without
    // upsetting the markup around it. The second row has no value in the field and must add
    // neither text nor a note.
    engine.bind(u"Musteri"_s,
                table({u"AD"_s, u"UST_BILGI"_s},
                      {{u"Selin"_s, u"{\\rtf1\\ansi\\ansicpg1254 Say\\'fdn {\\b [Musteri.\"AD\"]}, teklifimiz ektedir.\\par}"_s},
                       {u"Bora"_s, QVariant()}}));
    QStringList notes;
    auto report = engine.prepare(&notes);
    EXPECT_EQ(report->pageText(0), u"Sayın Selin, teklifimiz ektedir."_s);
    EXPECT_TRUE(notes.isEmpty()) << notes.join(u" | "_s).toStdString();
}

TEST(ReportEngine, ClosedOrDeletedDatasetGivesNoRows)
{
    Engine engine;
    // Not opened at any point, so there is a dataset but no rows to read.
    auto dataset = std::make_unique<kv::Dataset>(u"Tbl_Teklif"_s);
    engine.bind(u"Teklif"_s, dataset.get());
    // The engine wraps the plain pointer in a source of its own. The cast gets at that wrapper,
    // which the test then holds on to beyond the dataset's life.
    const auto source = std::dynamic_pointer_cast<kv::report::DatasetSource>(engine.source(u"teklif"_s));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->dataset(), dataset.get());
    EXPECT_EQ(source->rowCount(), 0);
    EXPECT_EQ(source->currentRow(), -1);
    EXPECT_FALSE(source->value(u"ID"_s).isValid());
    // The test owns the dataset, not the engine. From here on the source must notice that it is
    // gone and answer as if empty, and setting a row must do nothing.
    dataset.reset();
    EXPECT_EQ(source->dataset(), nullptr);
    EXPECT_EQ(source->rowCount(), 0);
    source->setCurrentRow(0);
    EXPECT_TRUE(source->fieldNames().isEmpty());
    // A null dataset removes the binding, so the name disappears from the list.
    engine.bind(u"Teklif"_s, static_cast<kv::Dataset *>(nullptr));
    EXPECT_TRUE(engine.boundNames().isEmpty());
}

} // namespace
