// The Excel imports of products and customers on a real company database, from
// workbooks the tests write and from real .xls files of other programs.

#include "AppFixture.h"
#include "TestSupport.h"
#include "Workbooks.h"

#include "app/Ana_Form.h"
#include "app/Program.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/Attachment.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"
#include "masterdata/Kdv_Guncelle.h"
#include "masterdata/cariexcel.h"
#include "masterdata/stok_sec.h"
#include "masterdata/stokexcel.h"
#include "ui/Dialogs.h"
#include "ui/DataGrid.h"
#include "ui/FieldBinder.h"
#include "ui/GroupTree.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Reads the global at each call, so it gives the module only after initTestCase has created it.
kv::TFrm_DataModule *dm()
{
    return kv::Frm_DataModule;
}

// The scripted dialogs, with a progress that reports cancelled once it has reached a step.
class Dialogs : public kv::ui::ScopedScriptedDialogs
{
public:
    // The default -1 never cancels. Each progress copies the value when it is created, so a test
    // must set it before it starts the import.
    qint64 cancelAt = -1;
    // The base call is made for its record, which lets a test check that a progress was shown; its
    // result is dropped and a Step is handed out in its place.
    std::unique_ptr<kv::ui::Progress> progress(QWidget *parent, const QString &text, qint64 maximum) override
    {
        ScriptedDialogs::progress(parent, text, maximum);
        struct Step : kv::ui::Progress
        {
            qint64 at;
            qint64 value = 0;
            explicit Step(qint64 a) : at(a) {}
            void setValue(qint64 v) override { value = v; }
            // Compares with >= and not ==, so a caller that reports in jumps still meets the mark:
            // with at = 100, a report of 128 cancels just as 100 does.
            bool cancelled() const override { return at >= 0 && value >= at; }
        };
        return std::make_unique<Step>(cancelAt);
    }
};

using Map = QList<QPair<QString, int>>; // table column -> worksheet column

// A supplier's price list: a title row, then n products. Column 6 holds a brand
// that no test imports.
kvtest::SheetRows priceList(int n)
{
    // The titles take sheet row 1, so product i stands in sheet row i + 1, and n products end at
    // row n + 1.
    kvtest::SheetRows rows{{u"Kod"_s, u"Ürün"_s, u"Birim"_s, u"Liste Fiyatı"_s, u"Döviz"_s, u"Marka"_s}};
    // For i = 7 this gives U-007, "Ürün 7 çelik", Adet, 13.5 and EUR in sheet row 8. The code is
    // padded to three digits, so codes sort as the numbers do up to 999.
    for (int i = 1; i <= n; ++i)
        rows << QVariantList{u"U-%1"_s.arg(i, 3, 10, QChar(u'0')), u"Ürün %1 çelik"_s.arg(i), u"Adet"_s,
                             10 + i * 0.5, u"EUR"_s, u"Marka %1"_s.arg(i)};
    return rows;
}

// Sheet columns count from 1, in the order priceList writes them. Column 6 is left out on purpose:
// the tests rely on MARKA staying NULL and on a row with only a brand counting as empty.
const Map kProducts = {{u"STOK_KODU"_s, 1}, {u"STOK_ADI"_s, 2}, {u"BIRIM"_s, 3}, {u"LISTE_FIYAT"_s, 4},
                       {u"LISTE_FIYAT_DOVIZ"_s, 5}};

} // namespace

// Each test builds a Session with its own company data, drives the import window as a user would
// through run(), then reads the result back over a separate connection. The Session is declared
// before any window, so the windows are destroyed first and the sign-out comes last.
class TestExcelAktar : public QObject
{
    Q_OBJECT

    // Product groups 101 Elektrik > 102 Kablo; customer groups 1 Bayiler, 2 Kamu.
    struct Session
    {
        // The destructor body runs before the members go, so the scripted dialogs are still in
        // place during signOut. After that the members go in reverse order, the fixture last.
        kvtest::AppFixture fixture;
        Dialogs dialogs;
        QTemporaryDir files;
        // The extra SQL goes after the group rows, so it can refer to them, as a product in group
        // 101 does.
        explicit Session(const QStringList &companySql = {})
        {
            // A parent of -1 puts a group at the top level. Group 101 comes before 102, which
            // names it as its parent.
            QStringList sql = {
                u"INSERT INTO STOK_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (101, -1, 'Elektrik')"_s,
                u"INSERT INTO STOK_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (102, 101, 'Kablo')"_s,
                u"INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (1, -1, 'Bayiler')"_s,
                u"INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (2, -1, 'Kamu')"_s,
            };
            // The SQL is handed over before the sign-in, so the lists opened below already find
            // the groups.
            fixture.companySql(sql + companySql);
            fixture.signIn(u"yonetici"_s);
            // The tests read these four lists directly, both for the current group and for the row
            // count, to see what the pages show after an import.
            dm()->Tbl_Stok_Grup_Liste->open();
            dm()->Tbl_Stok_Liste->open();
            dm()->Tbl_Cari_Grup_Liste->open();
            dm()->Tbl_Cari_Liste->open();
        }
        ~Session()
        {
            // The hook is static and the tests' lambdas capture their locals by reference.
            // Clearing it here keeps a later test from calling into a stack frame that is gone.
            kv::ui::ModalOpener::setHook({});
            fixture.signOut();
        }
        QString file(const QString &name) const { return files.filePath(name); }
        // Returns the full path, ready to be passed to run(). The file lies in the temporary
        // directory and is deleted with the Session.
        QString xlsx(const QString &name, const kvtest::SheetRows &rows) const
        {
            kvtest::writeXlsx(file(name), rows);
            return file(name);
        }
        // Every row of a statement through a connection of its own: what other users see.
        QList<QVariantList> committed(const QString &sql) const
        {
            // Firebird does not show one transaction the uncommitted rows of another, so rows
            // still pending in the application are not seen here. A test that expects no rows must
            // therefore commit the card transaction first, or leftovers would go unnoticed.
            fb::Attachment att;
            att.attach(kvtest::embedded(fixture.companyPath()));
            fb::Transaction tr(att);
            fb::Statement st(att, tr, sql);
            st.setReadBlobs(true);
            st.open();
            QList<QVariantList> rows;
            while (st.fetch()) {
                QVariantList row;
                for (int i = 0; i < st.columnCount(); ++i)
                    row << st.value(i);
                rows << row;
            }
            return rows;
        }
        // The text is pasted in after FROM, so a caller may add a condition, as in "STOK_KARTI
        // WHERE STOK_KODU IS NULL".
        int count(const QString &table) const { return committed(u"SELECT COUNT(*) FROM "_s + table)[0][0].toInt(); }
        // Searches from the newest record back and passes over other kinds, such as a progress.
        // Gives null when no message was shown. The pointer leads into the record list, so it
        // should be read before another dialog adds to it.
        const kv::ui::ScriptedDialogs::Record *message() const
        {
            for (auto it = dialogs.records.crbegin(); it != dialogs.records.crend(); ++it)
                if (it->kind == u"message"_s)
                    return &*it;
            return nullptr;
        }
    };

    // Sets the boxes (every other one -1), the range and the group, answers the open
    // dialog with `path` and starts the import.
    static void run(kv::ExcelImportWindow &w, Session &s, const QString &path, const Map &map, int first,
                    int last, int group)
    {
        // The window remembers its boxes from the last run, so a column left over from before
        // would be imported too. This loop also reaches the two row boxes if they are spin boxes
        // of the window, which is why the range is set after it.
        for (QSpinBox *box : w.findChildren<QSpinBox *>())
            box->setValue(-1);
        for (const auto &[column, sheetColumn] : map) {
            // A failed check returns from run() only; the calling test is marked as failed but
            // goes on to its next line.
            QVERIFY2(w.columnBox(column), qPrintable(column));
            w.columnBox(column)->setValue(sheetColumn);
        }
        w.firstRowBox()->setValue(first);
        w.lastRowBox()->setValue(last);
        QVERIFY(w.tree()->selectGroup(group));
        // The answer must be queued before the start, because the import asks for the file inside
        // this call. When the import is refused earlier, the answer stays unused.
        s.dialogs.answers << path;
        w.excelDenAktar();
    }

private Q_SLOTS:
    // The two modules are made once and shared by all tests; each Session signs in and out on the
    // same pair. Their parent is the test object, which deletes them at the end.
    void initTestCase()
    {
        kv::Frm_DataModule_Firma = new kv::TFrm_DataModule_Firma(this);
        kv::registerWindowOpeners();
        kv::Frm_DataModule = new kv::TFrm_DataModule(this);
    }

    // Rows 2 to 101 give 100 products of the chosen group in sheet order; a box left
    // at -1 stays empty though the sheet has that column; two boxes on one column
    // both get its text; the page shows the group. A second run with the remembered
    // boxes gives every product twice.
    void rowsBecomeProductsInSheetOrder()
    {
        Session s;
        const QString path = s.xlsx(u"fiyat.xlsx"_s, priceList(100));
        {
            kv::TFrm_Stok_Excel w;
            QCOMPARE(w.windowTitle(), u"Excel'den Veri Al"_s);
            // STOK_ADI from kProducts and OZEL_ALAN_1 both point at sheet column 2. The range 2 to
            // 101 leaves out the title row and takes exactly the 100 products.
            run(w, s, path, kProducts + Map{{u"OZEL_ALAN_1"_s, 2}}, 2, 101, 102);
            QCOMPARE(w.result(), int(QDialog::Accepted));
        }
        QCOMPARE(s.message()->caption, u"Bilgi"_s);
        QCOMPARE(s.message()->text, u"Aktarım İşlemi Tamamlandı.\n100 kayıt aktarıldı, 0 boş satır atlandı."_s);
        QCOMPARE(s.message()->icon, kv::ui::Icon::Information);

        // Sorting by ID gives the order in which the records were created, which is what the loop
        // compares with the sheet order.
        const auto rows = s.committed(u"SELECT STOK_KODU, STOK_ADI, OZEL_ALAN_1, BIRIM, LISTE_FIYAT, "
                                      "LISTE_FIYAT_DOVIZ, MARKA, KDV_ORANI, SATIS_FIYAT_DOVIZ, GRUP_ID "
                                      "FROM STOK_KARTI ORDER BY ID"_s);
        QCOMPARE(rows.size(), 100);
        for (int i = 0; i < 100; ++i) {
            const QVariantList &r = rows[i];
            QCOMPARE(r[0].toString(), u"U-%1"_s.arg(i + 1, 3, 10, QChar(u'0')));
            QCOMPARE(r[1].toString(), u"Ürün %1 çelik"_s.arg(i + 1));
            QCOMPARE(r[2], r[1]);
            QCOMPARE(r[3].toString(), u"Adet"_s);
            QCOMPARE(r[4].toDouble(), 10 + (i + 1) * 0.5);
            QCOMPARE(r[5].toString(), u"EUR"_s);
            for (int skipped : {6, 7, 8}) // not mapped, and no defaults as "Stok Ekle" gives
                QVERIFY(r[skipped].isNull());
            QCOMPARE(r[9].toInt(), 102);
        }
        // A fixed number, so this check does not lean on the formula the loop shares with
        // priceList: product 5 costs 10 + 5 * 0.5 = 12.5.
        QCOMPARE(s.committed(u"SELECT LISTE_FIYAT FROM STOK_KARTI WHERE STOK_KODU = 'U-005'"_s)[0][0].toDouble(),
                 12.5);
        // The page's tree stands on the group, its list shows what came in.
        QCOMPARE(dm()->Tbl_Stok_Grup_Liste->value(u"PR_ID"_s).toInt(), 102);
        QCOMPARE(dm()->Tbl_Stok_Liste->rowCount(), 100);

        {
            // A new window, so the values in its boxes can only come from what was remembered. It
            // does not go through run(), which would reset the boxes; only the group and the file
            // are given again.
            kv::TFrm_Stok_Excel w;
            QCOMPARE(w.columnBox(u"OZEL_ALAN_1"_s)->value(), 2);
            QCOMPARE(w.columnBox(u"MARKA"_s)->value(), -1);
            QCOMPARE(w.firstRowBox()->value(), 2);
            QCOMPARE(w.lastRowBox()->value(), 101);
            QVERIFY(w.tree()->selectGroup(102));
            s.dialogs.answers << path;
            w.excelDenAktar();
        }
        QCOMPARE(s.count(u"STOK_KARTI"_s), 200);
        // 100 codes with two records each show that the import appends and does not look for an
        // existing product with the same code.
        const auto twice = s.committed(u"SELECT STOK_KODU, COUNT(*) FROM STOK_KARTI GROUP BY STOK_KODU"_s);
        QCOMPARE(twice.size(), 100);
        for (const QVariantList &r : twice)
            QCOMPARE(r[1].toInt(), 2);
    }

    // With the product page showing every product, the list shows what a command changed
    // as soon as it is done: the imported products, the new VAT rates.
    void theProductPageFollowsItsCommands_data()
    {
        // "rows" is the number of products expected afterwards, "vat" the rate expected on product
        // 201. The import adds 5 to the 1 present and leaves the rate at 18; the VAT update adds
        // none and turns 18 into 20.
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("vat");
        QTest::newRow("import") << u"Stok Excel'den Aktar"_s << 6 << 18;
        QTest::newRow("VAT update") << u"KDV Güncelle"_s << 1 << 20;
    }
    void theProductPageFollowsItsCommands()
    {
        QFETCH(QString, command);
        QFETCH(int, rows);
        QFETCH(int, vat);
        // The product is in group 101 while the import goes into 102, so the list can show all six
        // only if it is not limited to one group.
        Session s({u"INSERT INTO STOK_KARTI (ID, STOK_KODU, STOK_ADI, GRUP_ID, KDV_ORANI) "
                   "VALUES (201, 'K-1', 'Kablo', 101, 18)"_s});
        const QString path = s.xlsx(u"fiyat.xlsx"_s, priceList(5));
        kv::TFrm_Ana_Form main;
        main.show();
        main.showPage(kv::TFrm_Ana_Form::PageStok);
        auto *all = main.findChild<QAction *>(u"Tümünü Göster (Ürün)"_s);
        QVERIFY(all);
        all->trigger();
        kv::ui::DataGrid *grid = main.grid(kv::TFrm_Ana_Form::PageStok);
        QCOMPARE(grid->rowCount(), 1);
        // The hook plays the user: it receives the dialog that the command opens and works it. The
        // cast picks the branch, so one hook serves both data rows.
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            if (auto *w = qobject_cast<kv::TFrm_Stok_Excel *>(d))
                run(*w, s, path, kProducts, 2, 6, 102);
            if (auto *w = qobject_cast<kv::TFrm_Kdv_Guncelle *>(d)) {
                for (auto [edit, text] : {std::pair{w->oldRate(), u"18"_s}, std::pair{w->newRate(), u"20"_s}}) {
                    edit->setText(text);
                    edit->setModified(true); // as typing leaves it
                }
                w->topluKdvGuncelle();
            }
            return 0;
        });
        auto *open = main.findChild<QAction *>(command);
        QVERIFY(open);
        open->trigger();
        // The first count comes from the database, the next from the grid. Nothing refreshes the
        // page in between, so the command itself has to do it.
        QCOMPARE(s.count(u"STOK_KARTI"_s), rows);
        QCOMPARE(grid->rowCount(), rows);
        kv::Dataset *list = dm()->Tbl_Stok_Liste;
        // Moves the list to product 201 so that currentRow() is its row in the grid, wherever the
        // sorting put it.
        QVERIFY(list->locate(u"ID"_s, 201));
        QCOMPARE(grid->cellText(list->currentRow(), u"KDV_ORANI"_s), QString::number(vat));
    }

    void badCellsStopTheImportBeforeAnyWrite_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a number") << u"LISTE_FIYAT"_s << QVariant(u"12a"_s)
                                      << u"14. satır, 6. kolon (Liste Fiyatı): \"12a\" bir sayı değil."_s;
        // 60 characters exceed the 50 allowed, and the message quotes the first 40 and an
        // ellipsis. Ş takes two bytes in UTF-8, so the expected 60 also shows that characters are
        // counted, not bytes.
        QTest::newRow("too long") << u"STOK_KODU"_s << QVariant(QString(60, u'Ş'))
                                  << u"14. satır, 6. kolon (Stok Kodu): \"%1…\" 60 karakter; bu alan en çok 50 "
                                     "karakter alır."_s.arg(QString(40, u'Ş'));
    }
    // The whole range is checked first: a bad cell in row 14 leaves none of rows 2 to
    // 13 behind, not even pending in the card transaction.
    void badCellsStopTheImportBeforeAnyWrite()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        Session s;
        kvtest::SheetRows rows = priceList(20);
        // Gives every row a valid number in column 6 and moves the brand to column 7, so only the
        // cell changed below is bad. The title row gets one too, but the range starts at row 2.
        for (QVariantList &r : rows)
            r.insert(5, 10.0); // column 6 before the brand
        // The indexes count from 0 and the sheet from 1: [13][5] is row 14, column 6, as the
        // expected message says.
        rows[13][5] = value;
        const QString path = s.xlsx(u"hatali.xlsx"_s, rows);
        kv::TFrm_Stok_Excel w;
        run(w, s, path, {{u"STOK_ADI"_s, 2}, {column, 6}}, 2, 21, 101);
        QCOMPARE(s.message()->text, message + u"\nHiçbir kayıt aktarılmadı."_s);
        QCOMPARE(s.message()->caption, u"Uyarı"_s);
        QCOMPARE(s.message()->icon, kv::ui::Icon::Warning);
        QCOMPARE(w.result(), 0); // the window stays open for another try
        // Makes rows still pending in the card transaction visible to the separate connection.
        // Without it the count would be 0 even if the import had left some behind.
        dm()->Tr_Kart.commitRetaining();
        QCOMPARE(s.count(u"STOK_KARTI"_s), 0);
    }

    // A database refusal in the middle of the writing takes back what was written.
    void aDatabaseErrorLeavesNoRecord()
    {
        // The constraint refuses product 50, in sheet row 51, so 49 good products stand before it
        // in the range of 80.
        Session s({u"ALTER TABLE STOK_KARTI ADD CONSTRAINT CK_TEST_KOD CHECK (STOK_KODU <> 'U-050')"_s});
        const QString path = s.xlsx(u"fiyat.xlsx"_s, priceList(80));
        kv::TFrm_Stok_Excel w;
        run(w, s, path, kProducts, 2, 81, 101);
        QCOMPARE(s.message()->caption, u"Hata"_s);
        // The constraint's name in the details shows that the import failed on this refusal and
        // not on something else.
        QVERIFY2(s.message()->details.contains(u"CK_TEST_KOD"_s), qPrintable(s.message()->details));
        QCOMPARE(w.result(), 0);
        dm()->Tr_Kart.commitRetaining();
        QCOMPARE(s.count(u"STOK_KARTI"_s), 0);
    }

    // Empty rows are left out and counted; a last row past the sheet stops at its end.
    void emptyRowsAreSkippedAndTheSheetEndStops()
    {
        Session s;
        kvtest::SheetRows rows = priceList(10);
        // Sheet row 4 has no cells at all; sheet row 7 has only a brand, which is not mapped. Both
        // count as empty, since only the mapped columns matter: 10 products less 2 leave 8.
        rows[3] = {};
        rows[6] = {{}, {}, {}, {}, {}, u"yalnız marka"_s};
        const QString path = s.xlsx(u"bosluklu.xlsx"_s, rows);
        kv::TFrm_Stok_Excel w;
        // The sheet ends at row 11, the title and 10 products, far before the 5000 asked for. The
        // rows beyond it are not counted as empty.
        run(w, s, path, kProducts, 2, 5000, 101);
        QCOMPARE(s.message()->text, u"Aktarım İşlemi Tamamlandı.\n8 kayıt aktarıldı, 2 boş satır atlandı.\n"
                                    "Çalışma sayfası 11. satırda bittiği için aktarım orada durdu."_s);
        QCOMPARE(s.count(u"STOK_KARTI"_s), 8);
        QCOMPARE(s.count(u"STOK_KARTI WHERE STOK_KODU IS NULL"_s), 0);
    }

    void refusalsBeforeTheFileDialog_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<bool>("mapped");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("first row 0") << 0 << true << QString() << u"Aktarım Yapılacak Kayıt Sayısını Seçiniz !"_s;
        QTest::newRow("no column") << 2 << false << u"Uyarı"_s
                                   << u"Aktarılacak alanların en az birine kolon numarası giriniz."_s;
    }
    void refusalsBeforeTheFileDialog()
    {
        QFETCH(int, first);
        QFETCH(bool, mapped);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        Session s;
        const QString path = s.xlsx(u"fiyat.xlsx"_s, priceList(5));
        kv::TFrm_Stok_Excel w;
        // With an empty map, run() leaves every column box at -1, which is the "no column" case.
        run(w, s, path, mapped ? kProducts : Map{}, first, 6, 101);
        // One record means that the warning was the only dialog: nothing was asked or reported
        // after it.
        QCOMPARE(s.dialogs.records.size(), 1);
        QCOMPARE(s.dialogs.records[0].caption, caption);
        QCOMPARE(s.dialogs.records[0].text, text);
        QCOMPARE(s.dialogs.records[0].icon, kv::ui::Icon::Warning);
        QCOMPARE(s.count(u"STOK_KARTI"_s), 0);
    }

    // The name decides in the test how the file is made; "start" is the beginning of the message,
    // which the file's path must follow.
    void unreadableWorkbooks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("start");
        QTest::newRow("damaged xlsx") << u"yarim.xlsx"_s << u"Excel dosyası okunamadı: "_s;
        QTest::newRow("damaged xls") << u"yarim.xls"_s << u"Excel dosyası okunamadı: "_s;
        QTest::newRow("password xlsx") << u"parolali.xlsx"_s << u"Excel dosyası parola ile korunuyor: "_s;
        QTest::newRow("password xls") << u"parolali.xls"_s << u"Excel dosyası parola ile korunuyor: "_s;
    }
    void unreadableWorkbooks()
    {
        QFETCH(QString, name);
        QFETCH(QString, start);
        Session s;
        const QString path = s.file(name);
        if (name == u"yarim.xlsx"_s) {
            s.xlsx(u"tam.xlsx"_s, priceList(30));
            QFile full(s.file(u"tam.xlsx"_s));
            QVERIFY(full.open(QIODevice::ReadOnly));
            QFile half(path);
            QVERIFY(half.open(QIODevice::WriteOnly));
            // An .xlsx is a ZIP archive with its directory at the end, so cutting the last 600
            // bytes makes it unreadable. Both files close at the end of the block, so the data is
            // on disk before the import opens it.
            half.write(full.readAll().chopped(600));
        } else if (name == u"yarim.xls"_s) {
            QFile real(kvtest::sharedFixtures() + u"/xlsx/test2.xls"_s);
            QVERIFY(real.open(QIODevice::ReadOnly));
            QFile half(path);
            QVERIFY(half.open(QIODevice::WriteOnly));
            // Keeps only the first 3000 bytes of a real workbook: it begins like a proper .xls but
            // its contents break off.
            half.write(real.read(3000));
        } else if (name.endsWith(u".xlsx"_s)) {
            kvtest::writeEncryptedXlsx(path);
        } else {
            kvtest::writeProtectedXls(path);
        }
        kv::TFrm_Stok_Excel w;
        // The range and the map would suit a sheet of 30 products, so the refusal can come only
        // from the file.
        run(w, s, path, kProducts, 2, 31, 101);
        QVERIFY2(s.message()->text.startsWith(start + path), qPrintable(s.message()->text));
        QVERIFY(s.message()->text.endsWith(u"\nHiçbir kayıt aktarılmadı."_s));
        QCOMPARE(s.message()->caption, u"Uyarı"_s);
        QCOMPARE(s.count(u"STOK_KARTI"_s), 0);
    }

    // Real .xls files: text in UTF-16 strings, and numbers as numbers (1,5 is 1.5).
    void realXlsWorkbooks()
    {
        Session s;
        const QString fixtures = kvtest::sharedFixtures() + u"/xlsx/"_s;
        {
            kv::TFrm_Stok_Excel w;
            // Rows 2 to 7 give six records in group 102. The second workbook goes into 101, so the
            // queries below can tell the two imports apart by group.
            run(w, s, fixtures + u"vietnamese-utf8.xls"_s, {{u"STOK_ADI"_s, 1}}, 2, 7, 102);
        }
        {
            kv::TFrm_Stok_Excel w;
            // One sheet column feeds a text field and a number field. The same numeric cell has to
            // arrive as "1,5" with a decimal comma in STOK_KODU and as 1.5 in SATIS_FIYAT.
            run(w, s, fixtures + u"issues.xls"_s, {{u"STOK_KODU"_s, 1}, {u"SATIS_FIYAT"_s, 1}}, 1, 2, 101);
        }
        const auto names = s.committed(u"SELECT STOK_ADI FROM STOK_KARTI WHERE GRUP_ID = 102 ORDER BY ID"_s);
        QCOMPARE(names.size(), 6);
        QCOMPARE(names[0][0].toString(), u"BÙN SÉT"_s);
        QCOMPARE(names[5][0].toString(), u"SÉT lẫn kết vón silic"_s);
        const auto prices =
            s.committed(u"SELECT STOK_KODU, SATIS_FIYAT FROM STOK_KARTI WHERE GRUP_ID = 101 ORDER BY ID"_s);
        QCOMPARE(prices.size(), 2);
        QCOMPARE(prices[1][0].toString(), u"1,5"_s);
        QCOMPARE(prices[1][1].toDouble(), 1.5);
    }

    // The two "Adres Devamı" boxes fill different columns; a payment term must be whole.
    void customersFillTheirOwnColumns()
    {
        Session s;
        // The first customer has its term and discount as number cells, the second as text, "45"
        // and "7,5"; both forms must give numbers. The second has no cell value for the invoice
        // address, which must end as NULL.
        const QString path = s.xlsx(u"cariler.xlsx"_s,
                                    {{u"Ünvan"_s, u"Adres 2"_s, u"Fatura Adres 2"_s, u"Vade"_s, u"İskonto"_s},
                                     {u"Işık Ltd."_s, u"Kat 3"_s, u"Daire 5"_s, 30, 12.5},
                                     {u"Öz Yapı"_s, u"Blok B"_s, {}, u"45"_s, u"7,5"_s}});
        const Map map = {{u"UNVANI"_s, 1},
                         {u"ADRES_2"_s, 2},
                         {u"FATURA_ADRES_DEVAMI"_s, 3},
                         {u"VADE"_s, 4},
                         {u"ISKONTO_ORANI"_s, 5}};
        {
            kv::TFrm_Cari_Excel w;
            run(w, s, path, map, 2, 3, 2);
        }
        const auto rows = s.committed(u"SELECT UNVANI, ADRES_2, FATURA_ADRES_DEVAMI, VADE, ISKONTO_ORANI, "
                                      "CARI_GRUP_ID, MUSTERI_TEMSILCISI FROM REHBER ORDER BY ID"_s);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0][0].toString(), u"Işık Ltd."_s);
        QCOMPARE(rows[0][1].toString(), u"Kat 3"_s);
        QCOMPARE(rows[0][2].toString(), u"Daire 5"_s);
        QCOMPARE(rows[0][3].toInt(), 30);
        QCOMPARE(rows[0][4].toDouble(), 12.5);
        QCOMPARE(rows[0][5].toInt(), 2);
        QVERIFY(rows[0][6].isNull()); // no representative, unlike "Müşteri Ekle"
        QVERIFY(rows[1][2].isNull());
        QCOMPARE(rows[1][3].toInt(), 45);
        QCOMPARE(rows[1][4].toDouble(), 7.5);
        // As with products, the page moves to the group chosen for the import and lists the two
        // new customers.
        QCOMPARE(dm()->Tbl_Cari_Grup_Liste->value(u"PR_ID"_s).toInt(), 2);
        QCOMPARE(dm()->Tbl_Cari_Liste->rowCount(), 2);

        // This sheet has no title row, so the range is row 1 alone. "12,5" would do for a
        // discount, but a term in days takes whole numbers only.
        const QString half = s.xlsx(u"vade.xlsx"_s, {{u"Kuruş Ltd."_s, u"12,5"_s}});
        kv::TFrm_Cari_Excel w;
        run(w, s, half, {{u"UNVANI"_s, 1}, {u"VADE"_s, 2}}, 1, 1, 1);
        QCOMPARE(s.message()->text,
                 u"1. satır, 2. kolon (Vade(Gün)): \"12,5\" bir tam sayı değil.\nHiçbir kayıt aktarılmadı."_s);
        // Still the two customers of the first import: the refused one added nothing.
        QCOMPARE(s.count(u"REHBER"_s), 2);
    }

    void cancellingWritesNothing_data()
    {
        // The progress runs on from reading into writing: steps up to 300 read the 300 rows, so
        // 430 falls at about the 130th record written, when there is already something to take
        // back.
        QTest::addColumn<qint64>("cancelAt");
        QTest::newRow("while reading") << qint64(100);
        QTest::newRow("while writing") << qint64(300 + 130);
    }
    // A long range shows a progress; its cancel button leaves no record.
    void cancellingWritesNothing()
    {
        QFETCH(qint64, cancelAt);
        Session s;
        // Has to come before run(), since the progress copies the value when the import creates
        // it.
        s.dialogs.cancelAt = cancelAt;
        const QString path = s.xlsx(u"uzun.xlsx"_s, priceList(300));
        kv::TFrm_Stok_Excel w;
        run(w, s, path, kProducts, 2, 301, 101);
        // Shows that the import really offered a progress, and with it a way to cancel, for a
        // range of 300 rows.
        QVERIFY(std::any_of(s.dialogs.records.cbegin(), s.dialogs.records.cend(),
                            [](const auto &r) { return r.kind == u"progress"_s; }));
        QCOMPARE(s.message()->text, u"Aktarım iptal edildi; hiçbir kayıt aktarılmadı."_s);
        // Commits whatever the cancelled writing might have left pending, so that the count below
        // would see it.
        dm()->Tr_Kart.commitRetaining();
        QCOMPARE(s.count(u"STOK_KARTI"_s), 0);
    }

    // The product and customer pages' "Excel'den Aktar" and the selector's "İşlemler" item.
    void openers()
    {
        Session s;
        QStringList opened;
        // Only notes which window was to be opened and returns, so no import runs and no file is
        // asked for.
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            opened << d->objectName();
            return 0;
        });
        {
            kv::TFrm_Ana_Form main;
            for (const QString &command : {u"Stok Excel'den Aktar"_s, u"Müşteri Excel'den Aktar"_s}) {
                // Both actions carry the same text, so they are looked up by their command names
                // and the text is checked afterwards.
                QAction *a = main.action(command);
                QVERIFY2(a, qPrintable(command));
                QCOMPARE(a->text(), u"Excel'den Aktar"_s);
                a->trigger();
            }
        }
        kv::TFrm_Stok_Sec selector;
        // The selector's item is found by its visible text, and must be there before it is
        // triggered.
        const QList<QAction *> items = selector.commandsMenu()->actions();
        const auto item = std::find_if(items.cbegin(), items.cend(),
                                       [](QAction *a) { return a->text() == u"Excel'den Aktar"_s; });
        QVERIFY(item != items.cend());
        (*item)->trigger();
        // The order is that of the triggers: product page, customer page, then the selector, which
        // opens the product import as well.
        QCOMPARE(opened, (QStringList{u"TFrm_Stok_Excel"_s, u"TFrm_Cari_Excel"_s, u"TFrm_Stok_Excel"_s}));
    }
};

// Supplies main() with the application object and runs the private slots. The .moc include after
// it is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestExcelAktar)
#include "test_excel_aktar.moc"
