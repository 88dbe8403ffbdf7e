// The main window on a real company database, signed in as each kind of user.

#include "AppFixture.h"
#include "SignedInSession.h"

#include "app/Ana_Form.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/Statement.h"
#include "runtime/Rights.h"
#include "runtime/WindowOpeners.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "xlsx/XlsxReader.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Drives the main window against a seeded Firebird company and checks what each user sees: refused
// commands, filtered lists, saved layouts, Excel export and the warnings window. The data modules
// are made once and shared through globals, while each test signs in through its own Session and
// builds its window afterwards, so the window goes away before the sign-out. Dialogs never wait
// for a person: message and file dialogs take their replies from the scripted answers and leave
// records, and modal windows go to a hook. A test sets the answers or the hook first, triggers the
// command, then reads records, datasets and grids.
class TestAnaForm : public QObject
{
    Q_OBJECT

    // Two customer groups with customers, and quotations of two representatives.
    static QStringList seed()
    {
        // Group 2 starts without customers, so a list limited to a group can be told from one
        // showing all: the three customers below go into group 1.
        QStringList sql = {u"INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (1, -1, 'Bayiler')"_s,
                           u"INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (2, -1, 'Kamu')"_s};
        const QStringList names = {u"Işık Elektrik"_s, u"Çınar Yapı"_s, u"Öztürk Mühendislik"_s};
        // The %1 marker stands twice in the statement and one arg() call fills both, so a
        // customer's phone number ends in its ID: "Öztürk Mühendislik" is 3 and has 0532 000 00
        // 03. The export test relies on this.
        for (int i = 0; i < names.size(); ++i)
            sql << u"INSERT INTO REHBER (ID, UNVANI, IL, CARI_GRUP_ID, GSM_NO) VALUES (%1, '%2', 'İzmir', 1, "
                   "'0532 000 00 0%1')"_s.arg(i + 1)
                       .arg(names[i]);
        // Odd i goes to Ayşe Demir, even i to Sistem Yöneticisi: quotations 2 and 4 are hers, 1
        // and 3 his. The dates run from 2024-05-01 to 2024-05-04.
        for (int i = 0; i < 4; ++i)
            sql << u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, REVIZYON, CARI_KART_ID, TARIH, EVRAK_NO, "
                   "TEKLIF_SON_DURUM, SATIS_TEMSILCISI) VALUES (%1, 1, 0, 1, '2024-05-0%1', '00000%1', "
                   "'BEKLEMEDE', '%2')"_s.arg(i + 1)
                       .arg(i % 2 ? u"Ayşe Demir"_s : u"Sistem Yöneticisi"_s);
        return sql;
    }
    struct Session : kvtest::SignedInSession
    {
        explicit Session(const QString &user) : SignedInSession(user, seed()) {}
        // A failed check leaves a test function at once, past its own reset of the Shift override.
        // Resetting it here keeps the forced key state out of the next test. This runs before the
        // base class clears the modal hook and signs out.
        ~Session() { kv::ui::Keyboard::setShiftOverride(-1); }
    };

    static void click(kv::TFrm_Ana_Form &w, const QString &command)
    {
        QAction *a = w.action(command);
        // A failed check here returns only from click(), not from the test that called it; the
        // test is still marked as failed, and the missing action is not triggered.
        QVERIFY2(a, qPrintable(command));
        a->trigger();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Unlike createProgram(), this does not call registerWindowOpeners(), so a test that needs
        // a window opened by name sets its own opener.
        kv::Frm_DataModule_Firma = new kv::TFrm_DataModule_Firma(this);
        kv::Frm_DataModule = new kv::TFrm_DataModule(this);
    }

    void administratorCommandsAreRefusedToOthers_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("refused");
        QTest::newRow("administrator") << u"yonetici"_s << false;
        QTest::newRow("ordinary user") << u"ayse"_s << true;
        // This user is refused like an ordinary one, yet sees the quotations of all
        // representatives, as the quotation list test shows.
        QTest::newRow("neither") << u"misafir"_s << true;
    }
    void administratorCommandsAreRefusedToOthers()
    {
        QFETCH(QString, user);
        QFETCH(bool, refused);
        Session s(user);
        QStringList opened;
        // Only the title is noted and 0 returned, without showing the window, so no command blocks
        // the test waiting for input.
        kv::ui::ModalOpener::setHook([&](QDialog *d) -> int {
            opened << d->windowTitle();
            return 0;
        });
        kv::TFrm_Ana_Form w;
        w.show();
        // The analysis window is registered by the program; a stand-in shows it was reached.
        kv::WindowOpeners::set(u"Analiz"_s, [&](QWidget *) { opened << u"Analiz"_s; });
        const QList<std::pair<QString, QString>> commands = {{u"Analiz"_s, u"Analiz"_s},
                                                             {u"Kullanıcılar"_s, u"Kullanıcı Bilgisi"_s},
                                                             {u"Firma Bilgileriniz"_s, u"Firma Bilgisi"_s}};
        for (const auto &[command, window] : commands) {
            // Both lists are emptied before each command, so the counts below belong to this click
            // alone and not to the start of the window or an earlier command.
            s.dialogs.records.clear();
            opened.clear();
            click(w, command);
            if (refused) {
                // Exactly one message and no opened window: the refusal has to come before the
                // window is reached, not after it.
                QCOMPARE(s.dialogs.records.size(), 1);
                const auto &r = s.dialogs.records[0];
                QCOMPARE(r.text, u"Giriş Yetkiniz Yok !"_s);
                QCOMPARE(r.caption, u"Uyarı"_s);
                QCOMPARE(r.icon, kv::ui::Icon::Warning);
                QVERIFY(opened.isEmpty());
            } else {
                // Only the refusal text is ruled out here; another message would not fail the
                // administrator's row. What must match exactly is the single window opened.
                QVERIFY(!s.dialogs.texts().contains(u"Giriş Yetkiniz Yok !"_s));
                QCOMPARE(opened, QStringList{window});
            }
        }
        kv::WindowOpeners::set(u"Analiz"_s, {});
        // "Ayarlar" is open to everybody.
        opened.clear();
        s.dialogs.records.clear();
        click(w, u"Ayarlar"_s);
        QVERIFY(!s.dialogs.texts().contains(u"Giriş Yetkiniz Yok !"_s));
        QCOMPARE(opened, QStringList{u"Ayarlar"_s});
        kv::ui::ModalOpener::setHook({});
    }

    void quotationListFollowsTheRepresentativeFilter()
    {
        {
            Session s(u"ayse"_s);
            kv::TFrm_Ana_Form w;
            w.show();
            kv::Dataset *list = kv::Frm_DataModule->Tbl_Teklif_Liste;
            QCOMPARE(list->rowCount(), 2); // only her own
            // The count alone would not prove the filter, because the other representative also
            // has two quotations; the name in each row does.
            for (int r = 0; r < list->rowCount(); ++r)
                QCOMPARE(list->valueAt(r, list->fieldIndex(u"SATIS_TEMSILCISI"_s)).toString(), u"Ayşe Demir"_s);
        }
        {
            // The first session ended with its block, so this user signs in to a fresh fixture
            // with the same four quotations.
            Session s(u"misafir"_s); // neither: not restricted
            kv::TFrm_Ana_Form w;
            w.show();
            QCOMPARE(kv::Frm_DataModule->Tbl_Teklif_Liste->rowCount(), 4);
        }
    }

    void exitAsksFirst()
    {
        Session s(u"yonetici"_s);
        kv::TFrm_Ana_Form w;
        w.show();
        // The first answer declines: the question is recorded, but window and connection must both
        // survive.
        s.dialogs.answers = {false};
        click(w, u"Programdan Çıkış"_s);
        QCOMPARE(s.dialogs.records.size(), 1);
        QCOMPARE(s.dialogs.records[0].text, u"Programdan çıkmak istiyor musunuz?"_s);
        QCOMPARE(s.dialogs.records[0].caption, u"Uyarı"_s);
        QVERIFY(w.isVisible());
        QVERIFY(kv::Frm_DataModule->isConnected());
        s.dialogs.answers = {true};
        // Qt delivers shortcuts only in the active window, so Escape is sent once activation is
        // confirmed. It has to ask the same way as the menu command.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_Escape);
        // The records were not cleared, so 2 means one question for the command and one for
        // Escape.
        QCOMPARE(s.dialogs.records.size(), 2);
        QVERIFY(!w.isVisible());
        QVERIFY(!kv::Frm_DataModule->isConnected());
    }

    void layoutsRoundTripAndShiftSkipsThem()
    {
        Session s(u"yonetici"_s);
        const QString file = s.fixture.settingsFile(u"Cari_Liste"_s);
        {
            kv::TFrm_Ana_Form w;
            w.show();
            // A column that the design layout shows is hidden, so its state later tells whether
            // the stored layout or the design was used.
            w.grid(kv::TFrm_Ana_Form::PageCari)->setColumnVisible(u"YETKILI"_s, false);
            w.close();
        }
        QVERIFY(QFile::exists(file));
        {
            kv::TFrm_Ana_Form w;
            w.show();
            QVERIFY(!w.grid(kv::TFrm_Ana_Form::PageCari)->isColumnVisible(u"YETKILI"_s));
            w.close();
        }
        // The bytes are taken after the second window has closed, so they are the last state
        // written before Shift comes into play.
        const QByteArray stored = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        {
            // Shift held while opening: the design layout; held while closing: the file stays.
            kv::ui::Keyboard::setShiftOverride(1);
            kv::TFrm_Ana_Form w;
            w.show();
            QVERIFY(w.grid(kv::TFrm_Ana_Form::PageCari)->isColumnVisible(u"YETKILI"_s));
            // Hiding another column makes this window's layout differ from the stored one; if
            // closing wrote it after all, the byte comparison below would fail.
            w.grid(kv::TFrm_Ana_Form::PageCari)->setColumnVisible(u"IL"_s, false);
            w.close();
            kv::ui::Keyboard::setShiftOverride(-1);
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), stored);
        // A corrupt file leaves the design layout.
        f.close();
        // Opening for writing only empties the file first, so nothing of the valid layout is left
        // behind the broken bytes.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\x01\x02{ not a layout");
        f.close();
        kv::TFrm_Ana_Form w;
        w.show();
        // The stored layout had hidden this column, so its being visible shows that the design
        // layout is in force.
        QVERIFY(w.grid(kv::TFrm_Ana_Form::PageCari)->isColumnVisible(u"YETKILI"_s));
    }

    void exportWritesTheVisibleListCellByCell()
    {
        Session s(u"yonetici"_s);
        kv::TFrm_Ana_Form w;
        w.show();
        w.showPage(kv::TFrm_Ana_Form::PageCari);
        kv::ui::DataGrid *grid = w.grid(kv::TFrm_Ana_Form::PageCari);
        // Matching ignores case and looks inside the name: the capital K finds the small k in both
        // names, while "Çınar Yapı" has none and drops out.
        grid->setFilterText(u"UNVANI"_s, u"K"_s); // "Işık Elektrik", "Öztürk Mühendislik"
        grid->applyFiltersNow();
        grid->sortBy(u"UNVANI"_s, Qt::DescendingOrder);
        QTemporaryDir out;
        const QString path = out.filePath(u"musteriler.xlsx"_s);
        s.dialogs.answers = {path};
        w.excelAktar();
        QVERIFY2(QFile::exists(path), qPrintable(s.dialogs.texts().join(u'\n')));
        kv::XlsxReader reader;
        QVERIFY(reader.open(path));
        // The sheet follows the grid's visible order. List positions count from 0 and sheet
        // columns from 1, hence the + 1 in the lookups; sheets themselves count from 0, and row 1
        // is the header.
        const QStringList fields = grid->visibleColumnsInOrder();
        QCOMPARE(reader.rowCount(0), 3); // header and two rows
        QCOMPARE(reader.cell(0, 1, fields.indexOf(u"UNVANI"_s) + 1).toString(), u"Ünvanı"_s);
        // Turkish order, descending: Ö comes after I.
        QCOMPARE(reader.cell(0, 2, fields.indexOf(u"UNVANI"_s) + 1).toString(), u"Öztürk Mühendislik"_s);
        QCOMPARE(reader.cell(0, 3, fields.indexOf(u"UNVANI"_s) + 1).toString(), u"Işık Elektrik"_s);
        QCOMPARE(reader.cell(0, 3, fields.indexOf(u"IL"_s) + 1).toString(), u"İzmir"_s);
        // The fixed right band goes out too, after the scrolling columns.
        QCOMPARE(fields.last(), u"GSM_NO"_s);
        // The last field's sheet column equals the number of fields. The phone endings 03 and 01
        // confirm that whole rows moved with the sort, not just the names.
        QCOMPARE(reader.cell(0, 2, fields.size()).toString(), u"0532 000 00 03"_s);
        QCOMPARE(reader.cell(0, 3, fields.size()).toString(), u"0532 000 00 01"_s);

        // A folder that cannot be written: a message and no file.
        s.dialogs.records.clear();
        // Folders cannot be created under /proc even by root, so the write fails whoever runs the
        // tests.
        s.dialogs.answers = {u"/proc/yok/musteriler.xlsx"_s};
        w.excelAktar();
        QVERIFY(!s.dialogs.texts().isEmpty());
        QVERIFY(!QFileInfo::exists(u"/proc/yok/musteriler.xlsx"_s));
    }

    // "Excel'e Aktar" proposes the list's name in the last folder used, and writes
    // amounts as the list shows them.
    void exportProposesTheListsNameAndShownDecimals()
    {
        Session s(u"yonetici"_s);
        s.sql(u"INSERT INTO STOK_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (101, -1, 'Elektrik')"_s);
        // The price has more decimals than the list shows, so a rounded cell can be told from the
        // raw value: 1232.87176895 in the table, 1.232,87 on screen, 1232.87 in the sheet.
        s.sql(u"INSERT INTO STOK_KARTI (ID, STOK_KODU, STOK_ADI, GRUP_ID, SATIS_FIYAT, SATIS_FIYAT_DOVIZ) "
              "VALUES (201, 'K-1', 'Kablo', 101, 1232.87176895, 'TL')"_s);
        kv::Frm_DataModule->IBTransaction.commitRetaining();
        kv::TFrm_Ana_Form w;
        w.show();
        w.showPage(kv::TFrm_Ana_Form::PageStok);
        kv::ui::DataGrid *grid = w.grid(kv::TFrm_Ana_Form::PageStok);
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->cellText(0, u"SATIS_FIYAT"_s).trimmed(), u"1.232,87"_s);
        QTemporaryDir out;
        const QString path = out.filePath(u"urunler.xlsx"_s);
        s.dialogs.answers = {path};
        w.excelAktar();
        QCOMPARE(s.dialogs.records.first().kind, u"save"_s);
        // For a save dialog the record's `dir` holds the whole proposed path, file name included.
        const QFileInfo proposed(s.dialogs.records.first().dir);
        QCOMPARE(proposed.fileName(), u"Ürün-Hizmet Listesi.xlsx"_s);
        kv::XlsxReader reader;
        QVERIFY(reader.open(path));
        const QStringList fields = grid->visibleColumnsInOrder();
        // Comparing doubles allows only a tiny relative difference, so the unrounded price, about
        // 0.0018 higher, would fail.
        QCOMPARE(reader.cell(0, 2, fields.indexOf(u"SATIS_FIYAT"_s) + 1).toDouble(), 1232.87);
        // The next proposal is in the folder used.
        s.dialogs.records.clear();
        s.dialogs.answers = {QString()};
        w.excelAktar();
        // Only the folders are compared; the proposed file name is the list's own and differs from
        // the urunler.xlsx saved before.
        QCOMPARE(QFileInfo(s.dialogs.records.first().dir).absolutePath(), QFileInfo(path).absolutePath());
    }

    void showAllListsEveryCustomerAndGroupingComesBack()
    {
        Session s(u"yonetici"_s);
        // This gives group 2 its only customer, which makes the counts tell the modes apart: 3 for
        // group 1, 4 for all, 1 for group 2.
        s.sql(u"INSERT INTO REHBER (ID, UNVANI, CARI_GRUP_ID) VALUES (10, 'Kamu Hastanesi', 2)"_s);
        kv::Frm_DataModule->IBTransaction.commitRetaining();
        kv::TFrm_Ana_Form w;
        w.show();
        w.showPage(kv::TFrm_Ana_Form::PageCari);
        kv::Dataset *list = kv::Frm_DataModule->Tbl_Cari_Liste;
        QCOMPARE(list->rowCount(), 3); // the first group's customers
        // The action is looked up by a name that differs from its caption. The pointer is kept
        // because the caption changes with each trigger.
        QAction *all = w.action(u"Tümünü Göster (Müşteri)"_s);
        QVERIFY(all);
        all->trigger();
        QCOMPARE(all->text(), u"Gruplandır"_s);
        QCOMPARE(list->rowCount(), 4);
        // The group list is closed while all customers show, so no current group can narrow them;
        // the second trigger must open it again.
        QVERIFY(!kv::Frm_DataModule->Tbl_Cari_Grup_Liste->isActive());
        all->trigger();
        QCOMPARE(all->text(), u"Tümünü Göster"_s);
        QVERIFY(kv::Frm_DataModule->Tbl_Cari_Grup_Liste->isActive());
        QCOMPARE(list->rowCount(), 3);
        QVERIFY(kv::Frm_DataModule->Tbl_Cari_Grup_Liste->locate(u"PR_ID"_s, 2));
        QCOMPARE(list->rowCount(), 1); // the list follows the tree again
    }

    // The customer and product lists live while their page is shown; coming back
    // clears the filter, and the product list heads the custom fields switched on.
    void pagesOpenTheirListsWhileShown()
    {
        Session s(u"yonetici"_s);
        // The settings are committed before the window exists, so the product page finds them when
        // it is first shown. Field 2 is switched on and field 3 off, though both have a label.
        s.sql(u"UPDATE TANIMLAR SET OZEL_ALAN_VISIBLE_2 = 'True', OZEL_ALAN_LABEL_2 = 'Renk', "
              "OZEL_ALAN_VISIBLE_3 = 'False', OZEL_ALAN_LABEL_3 = 'Boy'"_s);
        kv::Frm_DataModule->IBTransaction.commitRetaining();
        kv::TFrm_Ana_Form w;
        w.show();
        kv::TFrm_DataModule *dm = kv::Frm_DataModule;
        // Reads the four datasets anew at each call, in the order customer groups, customers,
        // product groups, products.
        const auto active = [dm] {
            return QList<bool>{dm->Tbl_Cari_Grup_Liste->isActive(), dm->Tbl_Cari_Liste->isActive(),
                               dm->Tbl_Stok_Grup_Liste->isActive(), dm->Tbl_Stok_Liste->isActive()};
        };
        // The expected lists stand in parentheses because the macro would otherwise split its
        // arguments at the commas inside the braces.
        QCOMPARE(active(), (QList<bool>{false, false, false, false}));

        w.showPage(kv::TFrm_Ana_Form::PageCari);
        QCOMPARE(active(), (QList<bool>{true, true, false, false}));
        kv::ui::DataGrid *customers = w.grid(kv::TFrm_Ana_Form::PageCari);
        QCOMPARE(customers->rowCount(), 3);
        customers->setFilterText(u"UNVANI"_s, u"Işık"_s);
        customers->applyFiltersNow();
        QCOMPARE(customers->rowCount(), 1);

        w.showPage(kv::TFrm_Ana_Form::PageStok);
        QCOMPARE(active(), (QList<bool>{false, false, true, true}));
        kv::ui::DataGrid *products = w.grid(kv::TFrm_Ana_Form::PageStok);
        QCOMPARE(products->columnCaption(u"OZEL_ALAN_2"_s), u"Renk"_s);
        QVERIFY(products->isColumnVisible(u"OZEL_ALAN_2"_s));
        QCOMPARE(products->columnCaption(u"OZEL_ALAN_3"_s), u"Özel Alan 3"_s); // switched off: its own caption

        w.showPage(kv::TFrm_Ana_Form::PageCari);
        QCOMPARE(active(), (QList<bool>{true, true, false, false}));
        // Both the filter box and the rows are checked: an emptied box over a still filtered list
        // would show 1 row instead of 3.
        QCOMPARE(customers->filterText(u"UNVANI"_s), QString());
        QCOMPARE(customers->rowCount(), 3);
        w.showPage(kv::TFrm_Ana_Form::PageTeklif);
        QCOMPARE(active(), (QList<bool>{false, false, false, false}));
    }

    // A first start (no uyari.ini yet) shows the warnings window; its check box decides
    // the next starts; "Uyarılar" opens it whatever the setting.
    void warningsWindowFollowsItsSetting()
    {
        Session s(u"yonetici"_s);
        int opened = 0;
        QString title;
        bool showAgain = false;
        // Plays the user: sets the check box to what the current round wants, accepts the window
        // and returns 1, the accepted result. The variables are captured by reference, so each
        // round changes them without a new hook.
        kv::ui::ModalOpener::setHook([&](QDialog *d) -> int {
            ++opened;
            title = d->windowTitle();
            d->show();
            auto *box = d->findChild<QCheckBox *>();
            if (box)
                box->setChecked(showAgain);
            d->accept();
            return 1;
        });
        // Without this the first round could pass because of a setting left over, not because a
        // first start shows the window.
        QVERIFY(!QFile::exists(s.fixture.settingsFile(u"uyari.ini"_s)));
        // Each pair holds the windows expected at this start and the box state left for the next.
        // Start 1 shows it and unticks the box; start 2 shows none, and the command ticks it
        // again; start 3 shows it.
        for (const auto &[expected, next] : {std::pair{1, false}, std::pair{0, true}, std::pair{1, true}}) {
            opened = 0;
            showAgain = next;
            // A new main window in each round stands for a new program start; only the settings
            // file carries the choice over.
            kv::TFrm_Ana_Form w;
            w.showMainWindow();
            QCOMPARE(opened, expected);
            if (expected == 0) {
                click(w, u"Uyarılar"_s); // the box ticked again here
                QCOMPARE(opened, 1);
            }
            // Every round has opened the window by now, so the title is fresh; in the second round
            // it comes from the command and must be the same.
            QCOMPARE(title, u"Uyarılar"_s);
        }
        kv::ui::ModalOpener::setHook({});
    }
};

// Makes the QApplication that the windows need, then runs the private slots as tests. The include
// below adds the meta-object code for the Q_OBJECT class defined in this source file.
QTEST_MAIN(TestAnaForm)
#include "test_ana_form.moc"
