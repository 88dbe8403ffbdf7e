// The real layout files in shared/fixtures/fr3: each loads, renders to PDF with data
// bound under its dataset names, shows its texts, and survives being saved and read back.

#include "ReportTestSupport.h"
#include "report/LayoutXml.h"
#include "report/PreparedPage.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <functional>

using namespace Qt::StringLiterals;
using kv::report::Engine;
using kv::report::TableSource;
using namespace reporttest;

namespace {

// Encodes a plain 40 x 30 picture in memory, for a dataset field that carries image bytes rather
// than text. The buffer writes straight into the returned array and has to be open before the
// image is saved into it.
QByteArray pngBytes()
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::darkBlue);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

// The engines' clock: a fixed moment, so that Date and Time print the same in every run.
QDateTime fixedNow()
{
    return QDateTime(QDate(2024, 11, 28), QTime(9, 41, 5));
}

// The fixed clock's date as the reports print it, 28.11.2024. A case that expects this text passes
// only if the engine was given fixedNow before it prepared the report.
QString today()
{
    return fixedNow().date().toString(u"dd.MM.yyyy"_s);
}

// One row of the parameter table. The same binding is applied to each engine a test creates, so it
// has to build its tables afresh and keep no state between calls.
struct FixtureCase
{
    // Spelled exactly as on disk, extension case included, because the coverage test compares it
    // with the directory listing.
    QString file;
    std::function<void(Engine &)> bind;
    QStringList expected; // found in the PDF's text
    QStringList absent;   // never printed
    // The exact page count, or a negative number where only "at least one page" is required.
    int pages;
};

// Three linked tables: customers, their orders, and the lines of those orders. The layout's band
// filter keeps only Canada, so the German customer is there to prove that a filtered master row
// takes its order and product lines with it.
void bindCustomerSales(Engine &e)
{
    auto customers = table({u"CUSTOMERID"_s, u"COMPANYNAME"_s, u"CITY"_s, u"COUNTRY"_s},
                           {{u"BOTTM"_s, u"Bottom-Dollar Markets"_s, u"Tsawassen"_s, u"Canada"_s},
                            {u"ALFKI"_s, u"Alfreds Futterkiste"_s, u"Berlin"_s, u"Germany"_s},
                            {u"LAUGB"_s, u"Laughing Bacchus"_s, u"Vancouver"_s, u"Canada"_s}});
    auto orders = table({u"ORDERID"_s, u"CUSTOMERID"_s, u"ORDERDATE"_s, u"REQUIREDDATE"_s, u"SHIPPEDDATE"_s,
                         u"EMPLOYEENAME"_s},
                        {{10389, u"BOTTM"_s, QDate(2024, 3, 5), QDate(2024, 4, 2), QDate(2024, 3, 9), u"Margaret Peacock"_s},
                         {10300, u"ALFKI"_s, QDate(2024, 1, 1), QDate(2024, 1, 9), QDate(2024, 1, 3), u"Janet Leverling"_s},
                         {10495, u"LAUGB"_s, QDate(2024, 6, 7), QDate(2024, 7, 1), QDate(2024, 6, 20), u"Steven Buchanan"_s}});
    // Order 10389 adds up to 10*2,5 + 4*12,25*0,5 = 25,00 + 24,50 = 49,50, and order 10495 to
    // 7*10*0,75 = 52,50. Changing a quantity, price or discount here means recomputing the
    // expected texts of the case.
    auto details = table({u"ORDERID"_s, u"PRODUCTNAME"_s, u"QUANTITY"_s, u"UNITPRICE"_s, u"DISCOUNT"_s},
                         {{10389, u"Chai"_s, 10, 2.5, 0.0},
                          {10389, u"Ikura"_s, 4, 12.25, 0.5},
                          {10300, u"Aniseed Syrup"_s, 1, 1.0, 0.0},
                          {10495, u"Tofu"_s, 7, 10.0, 0.25}});
    // The links restrict the orders to the current customer and the lines to the current order.
    // Without them each customer would list the orders of the others, and the sums would run over
    // foreign rows.
    orders->setMaster(customers, u"CUSTOMERID"_s, u"CUSTOMERID"_s);
    details->setMaster(orders, u"ORDERID"_s, u"ORDERID"_s);
    e.bind(u"Customers"_s, customers);
    e.bind(u"Orders"_s, orders);
    e.bind(u"OrderDetails"_s, details);
}

// Builds the whole table on each call. Both the parameterised tests and the coverage check draw on
// it, so a row added here is run and counted as covered at once.
std::vector<FixtureCase> cases()
{
    return {
        {u"02-CustomerSales-MasterDetail.fr3"_s, bindCustomerSales,
         // HTML tags render as formatting, not text; display formats use Turkish separators;
         // the footer's SUM runs over the detail rows of one order: 10*2,5 + 4*12,25*0,5.
         {u"Bottom-Dollar Markets (BOTTM), Location: Tsawassen / Canada"_s, u"Laughing Bacchus"_s,
          u"Margaret Peacock"_s, u"2024-03-05"_s, u"Chai"_s, u"12,25 ="_s, u"25,00"_s, u"-50%"_s, u"49,50"_s,
          u"52,50"_s, u"strona: 1 / 2"_s, u"strona: 2 / 2"_s,
          u"wygenerowany przez: Nancy Davolio (Sales Representative), dnia: "_s + today()},
         {u"Alfreds Futterkiste"_s, u"Janet Leverling"_s, u"<b>"_s, u"Aniseed"_s},
         2},
        {u"03-CustomerSales-Aggregated.fr3"_s,
         [](Engine &e) {
             // Flat rows with the customer repeated, as a joined query would give them. One
             // customer has two orders and the other has one, so the groups differ in length; the
             // case expects two pages.
             e.bind(u"CustomerOrders"_s,
                    table({u"CUSTOMERID"_s, u"COMPANYNAME"_s, u"ORDERID"_s, u"ORDERDATE"_s, u"PRODUCTNAME"_s,
                           u"QUANTITY"_s},
                          {{u"ANTON"_s, u"Antonio Moreno Taquería"_s, 10365, QDate(2024, 1, 2), u"Queso Cabrales"_s, 24},
                           {u"ANTON"_s, u"Antonio Moreno Taquería"_s, 10365, QDate(2024, 1, 2), u"Chang"_s, 5},
                           {u"ANTON"_s, u"Antonio Moreno Taquería"_s, 10507, QDate(2024, 2, 3), u"Ravioli Angelo"_s, 15},
                           {u"BERGS"_s, u"Berglunds snabbköp"_s, 10278, QDate(2024, 1, 7), u"Chai"_s, 16}}));
         },
         {u"Antonio Moreno Taquería"_s, u"Berglunds snabbköp"_s, u"Nazwa produktu"_s, u"Queso Cabrales"_s,
          u"Ravioli Angelo"_s, u"10507"_s, u"02.01.2024"_s},
         {},
         2},
        {u"05-DrukDoWplatomatu.fr3"_s, [](Engine &) {},
         {u"POLECENIE ZAPŁATY"_s, u"Gmina Bytów"_s, u"NIP: 842-100-06-39"_s, u"Imię i nazwisko:"_s, u"Jan Kowalski"_s,
          u"Długa 12/15"_s},
         {u"Pracownik nr 1"_s, u"Postępuj zgodnie"_s},
         1},
        {u"relatorio.fr3"_s,
         [](Engine &e) {
             // The logo travels as raw PNG bytes in a dataset field, unlike the pictures embedded
             // in a layout file.
             e.bind(u"ppEmpresa"_s, table({u"EMP_RAZAO_SOCIAL"_s, u"LOGO"_s, u"versao_sistema"_s},
                                          {{u"Velvora Ticaret A.Ş."_s, pngBytes(), u"v1.0.9"_s}}));
             e.bind(u"ppMoeda"_s, table({u"MOE_ID"_s, u"MOE_DESCRICAO"_s, u"MOE_SIMBOLO"_s, u"MOE_VALOR"_s},
                                        {{1, u"Dólar americano"_s, u"USD"_s, 32.5}, {2, u"Euro"_s, u"EUR"_s, 35.25}}));
         },
         {u"Velvora Ticaret A.Ş."_s, u"Page 1 of 1"_s, u"Dólar americano"_s, u"USD"_s, u"32,5"_s, u"35,25"_s,
          u"Descrição"_s, u"Nº Registros:"_s, u"v1.0.9"_s, today()},
         {},
         1},
        {u"RelClienteContrato.fr3"_s,
         [](Engine &e) {
             // 1234.5 has to print as 1.234,50, which shows the Turkish thousands and decimal
             // separators together. The first name is longer than its memo: the text up to
             // "Horizont" is expected and the full "Horizonte" must be missing, which pins where
             // the line is cut.
             e.bind(u"frxdtsClienteContrato"_s,
                    table({u"CODIGO"_s, u"NOME"_s, u"EMAIL"_s, u"ENDERECOCIDADE"_s, u"ENDERECOUF"_s, u"VALORTOTAL"_s,
                           u"DATAOPERACAO"_s},
                          {{7, u"Construtora Horizonte Azul Ltda"_s, u"contato@horizonte.com.br"_s, u"Cuiabá"_s, u"MT"_s,
                            1234.5, QDate(2024, 3, 15)},
                           {8, u"Mercado Boa Vista"_s, u"bv@mercado.com"_s, u"Goiânia"_s, u"GO"_s, 99.0,
                            QDate(2023, 11, 2)}}));
         },
         // "mm/yyyy" shows the Turkish date separator.
         {u"Relatótio de Clientes X Contratos"_s, u"1 de 1"_s, u"Construtora Horizont"_s, u"1.234,50"_s, u"99,00"_s,
          u"03.2024"_s, u"11.2023"_s, u"Cuiabá"_s, u"contato@horizonte.com.br"_s, u"Data: "_s + today()},
         {u"Construtora Horizonte"_s, u"<font"_s},
         1},
        {u"relTeste.fr3"_s,
         [](Engine &e) {
             e.bind(u"Mestre"_s, table({u"Codigo"_s, u"Nome"_s}, {{1, u"Ana"_s}, {2, u"Bruno"_s}, {3, u"Carla"_s}}));
         },
         {u"TITULO DO RELATÓRIO"_s, u"Ana"_s, u"Bruno"_s, u"Carla"_s},
         {},
         1},
        {u"rptCliente.fr3"_s,
         [](Engine &e) {
             // The date goes in as a QDate and is expected as 17.05.1990, so the test covers its
             // formatting too.
             e.bind(u"DataSetCliente"_s, table({u"ID"_s, u"NOME"_s, u"DATA_NASCIMENTO"_s},
                                               {{1, u"Maria Souza"_s, QDate(1990, 5, 17)}}));
         },
         {u"CLIENTES"_s, u"IDENTIFICADOR"_s, u"DATA DE NASCIMENTO"_s, u"Maria Souza"_s, u"17.05.1990"_s},
         {},
         1},
        {u"21.FR3"_s,
         [](Engine &e) {
             // Two rows give two letters. The opening "[Customers" is listed as absent, so a
             // placeholder left unfilled in either letter fails the case.
             e.bind(u"Customers"_s, table({u"Contact"_s}, {{u"Maria Anders"_s}, {u"Ana Trujillo"_s}}));
         },
         // Placeholders inside the rich text are filled in, [DATE] in any letter case.
         {u"Dear Maria Anders!"_s, u"Dear Ana Trujillo!"_s, u"FastReport"_s, u"Page 1"_s, today()},
         {u"[Customers"_s, u"[DATE]"_s},
         -1},
        {u"REL_DRE.fr3"_s,
         [](Engine &e) {
             e.bind(u"frxDBVENDAS"_s, table({u"DINHEIRO"_s, u"DESCONTOS"_s, u"IMPOSTOS"_s, u"COMISSOES"_s},
                                            {{15000.0, 250.0, 1200.0, 300.0}}));
             e.bind(u"frxDBCUSTO"_s, table({u"CUSTO"_s}, {{4200.0}, {800.0}}));
         },
         {u"DEMONSTRATIVO DO RESULTADO DO EXERCICIO"_s, u"(-) COMISSÕES"_s, u"15000"_s, u"1200"_s, u"4200"_s},
         {},
         1},
    };
}

// Names the case in test listings instead of a byte dump.
void PrintTo(const FixtureCase &c, std::ostream *os)
{
    *os << c.file.toStdString();
}

// Holds nothing of its own. Each test creates its engine and temporary directory locally, so the
// cases can run in any order.
class Fr3Fixture : public ::testing::TestWithParam<FixtureCase>
{
};

TEST(ReportFixtures, EveryFixtureIsCovered)
{
    // A fixture added to the folder without a case here would go untested.
    QStringList covered;
    for (const FixtureCase &c : cases())
        covered << c.file;
    const QStringList files =
        QDir(kvtest::sharedFixtures() + u"/fr3"_s).entryList({u"*.fr3"_s, u"*.FR3"_s}, QDir::Files, QDir::Name);
    // With a wrong folder the listing would be empty and the loop below would pass without
    // checking a single file.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &f : files)
        EXPECT_TRUE(covered.contains(f)) << f.toStdString();
}

// Takes one layout through the full path: load, bind, prepare, export, and then extract the text
// from the PDF. Reading the finished file also covers the export step, which a look at the
// prepared pages would miss.
TEST_P(Fr3Fixture, RendersItsTextsToPdf)
{
    const FixtureCase &c = GetParam();
    Engine engine;
    QString error;
    ASSERT_TRUE(engine.load(fr3Fixture(c.file), &error)) << error.toStdString();
    // Loading a file that does not exist succeeds with an empty layout and an empty file name.
    // These two checks are what catch a misspelled fixture name.
    EXPECT_EQ(engine.fileName(), fr3Fixture(c.file));
    EXPECT_FALSE(engine.layout().pages.empty());
    // The clock is set before preparing, because the dates are turned into text at that point.
    engine.setClock(fixedNow);
    c.bind(engine);
    // Collects what the engine could not print; it is shown only when an expected text is missing,
    // where it often gives the reason.
    QStringList notes;
    auto report = engine.prepare(&notes);
    ASSERT_TRUE(report);
    if (c.pages >= 0)
        EXPECT_EQ(report->pageCount(), c.pages) << allText(*report).toStdString();
    else
        EXPECT_GE(report->pageCount(), 1);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"out.pdf"_s);
    ASSERT_TRUE(report->exportPdf(pdf, &error)) << error.toStdString();
    const QString text = pdfText(pdf);
    for (const QString &s : c.expected)
        EXPECT_TRUE(text.contains(s)) << "missing: " << s.toStdString() << "\nPDF text: " << text.toStdString()
                                      << "\nnotes: " << notes.join(u" | "_s).toStdString();
    for (const QString &s : c.absent)
        EXPECT_FALSE(text.contains(s)) << "printed: " << s.toStdString();
}

// Compares the two engines twice: first the layout models, then the prepared pages. The second
// comparison would reveal a difference in printing that the model's equality does not cover.
TEST_P(Fr3Fixture, SavedAndReloadedRendersTheSame)
{
    const FixtureCase &c = GetParam();
    Engine original;
    QString error;
    ASSERT_TRUE(original.load(fr3Fixture(c.file), &error)) << error.toStdString();
    original.setClock(fixedNow);
    c.bind(original);
    // Prepared before saving, so that the reference pages come from the layout as it was first
    // read.
    const auto before = original.prepare();

    QTemporaryDir dir;
    const QString saved = dir.filePath(u"saved.fr3"_s);
    ASSERT_TRUE(original.save(saved, &error)) << error.toStdString();
    // Saving moves the engine over to the new path, as "save as" does in an editor.
    EXPECT_EQ(original.fileName(), saved);

    Engine reloaded;
    ASSERT_TRUE(reloaded.load(saved, &error)) << error.toStdString();
    EXPECT_TRUE(reloaded.layout() == original.layout());
    reloaded.setClock(fixedNow);
    c.bind(reloaded);
    const auto after = reloaded.prepare();
    // Stops here on a mismatch, since the loop asks both reports for the same page numbers.
    ASSERT_EQ(after->pageCount(), before->pageCount());
    for (int i = 0; i < before->pageCount(); ++i) {
        EXPECT_EQ(after->pageText(i), before->pageText(i)) << "page " << i;
        EXPECT_EQ(after->pageSizeMm(i), before->pageSizeMm(i));
    }
}

INSTANTIATE_TEST_SUITE_P(Fr3, Fr3Fixture, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<FixtureCase> &info) {
                             // Test names may hold only letters, digits and underscores, and have
                             // to be unique. "02-CustomerSales-MasterDetail.fr3" becomes
                             // "02_CustomerSales_MasterDetail". Two files that differ only in
                             // punctuation or extension would clash.
                             QString name = info.param.file.section(u'.', 0, 0);
                             name.replace(QRegularExpression(u"[^A-Za-z0-9]"_s), u"_"_s);
                             return name.toStdString();
                         });

} // namespace
