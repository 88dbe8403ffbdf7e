// The report preview: page navigation, find, the notes it shows, and every export format written from a
// two-page report.

#include "report/DataSource.h"
#include "report/DelphiStream.h"
#include "report/Engine.h"
#include "report/PreparedReport.h"
#include "report/preview/PreviewWindow.h"
#include "ui/Dialogs.h"
#include "xlsx/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Sixty rows of "Kalem n;Tutar" on A4: two pages.
std::unique_ptr<kv::report::PreparedReport> twoPages(QTemporaryDir &dir)
{
    // The layout goes into the caller's temporary folder and is removed with it, so the file has
    // to last only until the load below.
    const QString path = dir.filePath(u"liste.fr3"_s);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // Inside the attributes &#34; stands for the double quote, which would otherwise end the
    // value. A 297 mm page less two 10 mm margins is 277 mm, about 1047 units at 96 dpi; less the
    // 22-unit footer that holds 46 rows of 22, so 60 rows run on to a second page.
    f.write(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.0">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxMasterData Name="MasterData1" Left="0" Top="0" Width="718" Height="22" DataSetName="Veri">
      <TfrxMemoView Name="Ad" Left="0" Top="0" Width="300" Height="20" Text="[Veri.&#34;AD&#34;]"/>
      <TfrxMemoView Name="Tutar" Left="320" Top="0" Width="200" Height="20" Text="[Veri.&#34;TUTAR&#34;]" DisplayFormat.FormatStr="%2.2n" DisplayFormat.Kind="fkNumeric"/>
    </TfrxMasterData>
    <TfrxPageFooter Name="PageFooter1" Left="0" Top="100" Width="718" Height="22">
      <TfrxMemoView Name="Sayfa" Left="0" Top="0" Width="300" Height="20" Text="Sayfa [Page#]"/>
    </TfrxPageFooter>
  </TfrxReportPage>
</TfrxReport>
)");
    // Closing flushes the buffered text; the engine opens the file by its path and could otherwise
    // read it cut short.
    f.close();
    QList<QVariantList> rows;
    // Each amount depends on its row: row 60 gives 60 × 1000.5 = 60030, which the PDF check
    // expects as 60.030,00.
    for (int i = 1; i <= 60; ++i)
        rows << QVariantList{u"Kalem %1"_s.arg(i), i * 1000.5};
    kv::report::Engine engine;
    engine.bind(u"Veri"_s, std::make_shared<kv::report::TableSource>(QStringList{u"AD"_s, u"TUTAR"_s}, rows));
    QString error;
    // The QVERIFY macros return without a value, which this function cannot do, so a layout that
    // fails to load ends the whole run.
    if (!engine.load(path, &error))
        qFatal("%s", qPrintable(error));
    // The local engine is destroyed on return, so the tests use the prepared report without it.
    return engine.prepare();
}

} // namespace

class TestPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Walks through one window without showing it. Page numbers count from 0, so page 1 is the
    // second and last.
    void navigationAndFind()
    {
        QTemporaryDir dir;
        kv::ui::ScopedScriptedDialogs dialogs;
        kv::report::PreviewWindow w(twoPages(dir), {u"Betik çalıştırılmadı."_s});
        QCOMPARE(w.report()->pageCount(), 2);
        // isHidden() tells whether the label itself was hidden; isVisible() would be false here in
        // any case, as the window is never shown.
        QVERIFY(!w.notesLabel()->isHidden());
        QVERIFY(w.notesLabel()->text().contains(u"Betik"_s));
        w.nextPage();
        QCOMPARE(w.currentPage(), 1);
        w.nextPage(); // already last
        QCOMPARE(w.currentPage(), 1);
        // Back to the first page, so that the search has to turn the page itself.
        w.firstPage();
        QVERIFY(w.find(u"kalem 60"_s)); // case-insensitive, on the second page
        QCOMPARE(w.currentPage(), 1);
        // "Kalem 1" also matches Kalem 10 to 19, but those rows are on the first page too, so only
        // wrapping round from the last page can end on page 0.
        QVERIFY(w.find(u"Kalem 1"_s, true)); // from the next page on, wrapping round
        QCOMPARE(w.currentPage(), 0);
        QVERIFY(!w.find(u"yok böyle"_s));
        QVERIFY(dialogs.last() && dialogs.last()->text.contains(u"bulunamadı"_s));
        const double before = w.zoom();
        w.zoomIn();
        QVERIFY(w.zoom() > before);
    }

    // A picture the layout holds in a form no reader knows is said in the preview's
    // notes, with the graphic class that wrote it.
    void unreadablePictureIsNoted()
    {
        QTemporaryDir dir;
        const QByteArray cls = "TAcmeVectorImage";
        // The data starts with one length byte, 16 here, then the class name of that length, then
        // the bytes of the picture itself.
        const QByteArray data = kv::report::delphi::writeBinaryProperty(
            u"Data"_s, char(cls.size()) + cls + QByteArray("shapes, not a picture"));
        const QString path = dir.filePath(u"resim.fr3"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"6.0\">\n"
                "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">\n"
                "<TfrxReportTitle Name=\"T\" Left=\"0\" Top=\"0\" Width=\"718\" Height=\"100\">\n"
                "<TfrxPictureView Name=\"Logo\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"80\" "
                "Picture.PropData=\"%1\"/>\n</TfrxReportTitle>\n</TfrxReportPage>\n</TfrxReport>\n"_s
                    .arg(QString::fromLatin1(data.toHex().toUpper()))
                    .toUtf8());
        f.close();
        kv::report::Engine engine;
        QString error;
        // An unreadable picture does not make the load fail; the note about it is collected by
        // prepare().
        QVERIFY2(engine.load(path, &error), qPrintable(error));
        QStringList notes;
        auto prepared = engine.prepare(&notes);
        kv::ui::ScopedScriptedDialogs dialogs;
        kv::report::PreviewWindow w(std::move(prepared), notes);
        QVERIFY(!w.notesLabel()->isHidden());
        QVERIFY2(w.notesLabel()->text().contains(u"'Logo' resmi okunamadı (TAcmeVectorImage biçimi)"_s),
                 qPrintable(w.notesLabel()->text()));
    }

    // Each mail gets its PDF in a new folder of the user's own: a link another account
    // planted under the shared temporary folder is never followed, and two mails never
    // share a file.
    void mailAttachmentIsPrivateAndFresh()
    {
        QTemporaryDir tmp, elsewhere;
        const QByteArray oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        // A failed check returns from the test at once, so a guard puts the variable back for the
        // tests that follow.
        const auto restore = qScopeGuard([&] {
            if (oldTmp.isEmpty())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", oldTmp);
        });
        // Anything written through this link would land in the other folder, which the last check
        // expects to find empty.
        QVERIFY(QFile::link(elsewhere.path(), tmp.filePath(u"kavrin-eposta"_s)));
        QTemporaryDir dir;
        const std::unique_ptr<kv::report::PreparedReport> r = twoPages(dir);
        QString error;
        const QString first = kv::report::PreviewWindow::writeMailAttachment(*r, &error);
        const QString second = kv::report::PreviewWindow::writeMailAttachment(*r, &error);
        QVERIFY2(!first.isEmpty() && !second.isEmpty(), qPrintable(error));
        // This guard must stay below the check for empty names: the folder of an empty name is the
        // current one, and that would be removed with everything in it.
        const auto cleanup = qScopeGuard([&] {
            for (const QString &f : {first, second})
                QDir(QFileInfo(f).path()).removeRecursively();
        });
        QVERIFY(QFileInfo(first).path() != QFileInfo(second).path());
        for (const QString &f : {first, second}) {
            const QFileInfo folder(QFileInfo(f).path());
            // The folder must be a direct child of the temporary one and a real folder.
            QVERIFY2(folder.path() == tmp.path() && !folder.isSymLink(), qPrintable(folder.filePath()));
            // On Unix Qt also reports the current user's rights in the User bits; without these,
            // the owner's three rights must be all that is left, which is mode 0700.
            QCOMPARE(folder.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile pdf(f);
            QVERIFY(pdf.open(QIODevice::ReadOnly));
            QVERIFY(pdf.read(5) == "%PDF-");
        }
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }

    // Writes every format from the same prepared report, so an export must leave it fit for the
    // next one.
    void exports()
    {
        QTemporaryDir dir;
        const std::unique_ptr<kv::report::PreparedReport> r = twoPages(dir);
        QString error;
        const auto path = [&](const QString &name) { return dir.filePath(name); };

        QVERIFY2(kv::report::PreviewWindow::exportTo(*r, u"PDF"_s, path(u"r.pdf"_s), &error), qPrintable(error));
        QProcess p;
        // The text is read back by the external pdftotext, with "-" sending it to standard output;
        // where the tool is not installed, the wait below fails.
        p.start(u"pdftotext"_s, {path(u"r.pdf"_s), u"-"_s});
        QVERIFY(p.waitForFinished(30000));
        const QString pdf = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(pdf.contains(u"Kalem 60"_s) && pdf.contains(u"60.030,00"_s) && pdf.contains(u"Sayfa 2"_s),
                 qPrintable(pdf));

        // One picture per page, A4 at 150 dpi.
        for (const QString &format : {u"PNG"_s, u"JPEG"_s, u"BMP"_s, u"TIFF"_s}) {
            const QString suffix = format == u"JPEG"_s ? u"jpg"_s : format == u"TIFF"_s ? u"tif"_s : format.toLower();
            QVERIFY2(kv::report::PreviewWindow::exportTo(*r, format, path(u"sayfa."_s + suffix), &error),
                     qPrintable(format + u": "_s + error));
            for (int page = 1; page <= 2; ++page) {
                // The page number, counted from 1, goes in before the suffix: sayfa.png becomes
                // sayfa_1.png and sayfa_2.png.
                const QImage img(path(u"sayfa_%1.%2"_s.arg(page).arg(suffix)));
                // An image is also null when Qt has no plugin to read its format.
                QVERIFY2(!img.isNull(), qPrintable(format));
                // 210 mm ÷ 25.4 × 150 is 1240.2 and 297 mm gives 1753.9; two pixels are allowed
                // for rounding.
                QVERIFY(qAbs(img.width() - 1240) <= 2 && qAbs(img.height() - 1754) <= 2);
            }
        }

        QVERIFY(kv::report::PreviewWindow::exportTo(*r, u"HTML"_s, path(u"r.html"_s), &error));
        QFile html(path(u"r.html"_s));
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QString h = QString::fromUtf8(html.readAll());
        QCOMPARE(h.count(u"<img"_s), 2);
        QVERIFY(h.contains(u"Kalem 33"_s));

        QVERIFY(kv::report::PreviewWindow::exportTo(*r, u"Metin"_s, path(u"r.txt"_s), &error));
        QFile txt(path(u"r.txt"_s));
        QVERIFY(txt.open(QIODevice::ReadOnly));
        const QString t = QString::fromUtf8(txt.readAll());
        QVERIFY(t.indexOf(u"Kalem 1"_s) < t.indexOf(u"Kalem 60"_s));

        QVERIFY(kv::report::PreviewWindow::exportTo(*r, u"CSV"_s, path(u"r.csv"_s), &error));
        QFile csv(path(u"r.csv"_s));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QString c = QString::fromUtf8(csv.readAll());
        // Neither the names nor the amounts hold a semicolon, so one found here separates fields.
        QVERIFY2(c.contains(u"Kalem 7"_s) && c.contains(u';'), qPrintable(c.left(200)));

        QVERIFY2(kv::report::PreviewWindow::exportTo(*r, u"XLSX"_s, path(u"r.xlsx"_s), &error), qPrintable(error));
        kv::XlsxReader reader;
        QVERIFY2(reader.open(path(u"r.xlsx"_s)), qPrintable(reader.errorString()));
        bool found = false;
        // Sheets count from 0, rows and columns from 1. Both loops stop at the first match, as the
        // next cell would overwrite found.
        for (int row = 1; row <= reader.rowCount(0) && !found; ++row)
            for (int col = 1; col <= 4 && !found; ++col)
                found = reader.cell(0, row, col).toString().contains(u"Kalem 42"_s);
        QVERIFY(found);

        // A folder that cannot be written: false and a Turkish message.
        error.clear();
        // On Linux /proc takes no new folders, even from root, so this path fails for every user.
        QVERIFY(!kv::report::PreviewWindow::exportTo(*r, u"Metin"_s, u"/proc/yok/r.txt"_s, &error));
        QVERIFY(!error.isEmpty());
    }
};

// Creates the QApplication that the preview's widgets need before any test runs.
QTEST_MAIN(TestPreview)
#include "test_preview.moc"
