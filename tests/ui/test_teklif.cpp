// The quotation editor on a real company database: openings, saving and cancelling
// in one transaction, rights, the line commands and the database's totals.

#include "GridDriver.h"
#include "QuotationSession.h"

#include "app/Ana_Form.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "documents/OptionsPage.h"
#include "documents/TeklifKomutlari.h"
#include "documents/Teklif_Formu.h"
#include "fb/Attachment.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"
#include "followup/Raporlar.h"
#include "masterdata/cari_kart.h"
#include "masterdata/stok_sec.h"
#include "runtime/Rights.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"
#include "ui/FilterHeader.h"
#include "ui/GridProxyModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;
using kvtest::clickCell, kvtest::currentCell, kvtest::doubleClickCell, kvtest::key, kvtest::typeKeys;

namespace {

// Reads the global pointer at the moment of the call and keeps no copy, so it is null until
// initTestCase has created the data module. Code that runs earlier, such as a static initialiser,
// must not go through it.
kv::TFrm_DataModule *dm() { return kv::Frm_DataModule; }

using kvtest::own;

// Reads the first column of a query through the data module's own transaction, so changes the
// editor has posted but not yet saved are already in the result. Rows come back in the order the
// query gives; a caller that compares positions has to write its own ORDER BY. NULL turns into
// 0.0, as QVariant converts it.
QList<double> ownColumn(const QString &sql)
{
    fb::Statement st(dm()->IBDatabase, dm()->IBTransaction, sql);
    st.open();
    QList<double> out;
    while (st.fetch())
        out << st.value(0).toDouble();
    return out;
}

} // namespace

// Each test builds its own Session, opens the editor through one of the kv::teklif commands and
// drives it from a script that runs while the window is up. The tests rely on a starting quotation
// 401, numbered T-401: customer 1, EUR at a rate of 50, no lines, no subject. Two views of the
// database are compared throughout: own() and ownColumn() see the program's unsaved work, while
// Session::committed() shows what has really been saved. A test about cancelling therefore needs
// committed(), and a test about an edit before saving needs own().
class TestTeklif : public QObject
{
    Q_OBJECT

    using Session = kvtest::QuotationSession;
    // Passes on to the shared driver under the same name, so the tests can call it unqualified.
    // The first argument opens the editor, the second acts on it. The result is the dialog's own,
    // Accepted or Rejected, or -2 when no editor appeared; a test that ignores the result would
    // not notice that its script never ran.
    template <typename Open, typename Script> static int withEditor(Open open, Script script)
    {
        return kvtest::withEditor(open, script);
    }

    // Opens quotation 401 for editing, or for viewing when the flag is set. A QVERIFY or QCOMPARE
    // that fails inside the script returns from that lambda alone, and one that fails here returns
    // from this helper alone: the test is marked as failed, but the calling function goes on with
    // its next statement.
    static void editExisting(const std::function<void(kv::TFrm_Teklif *)> &script, bool view = false)
    {
        // The flag is captured by value for the opening call. 401 is the key of the header record,
        // not the number printed on the quotation, which is T-401.
        const int r = withEditor([view] { kv::teklif::teklifAc(nullptr, 401, {}, view); }, script);
        QVERIFY2(r != -2, "the editor did not open");
    }

    // Types into a header or total field as the user does.
    static void type(kv::TFrm_Teklif *e, const QString &field, const QString &text)
    {
        // The field is looked up by its database column name. The check comes before the typing
        // because a misspelt name would otherwise hand a null widget on; the failure message is
        // the name itself.
        QWidget *w = e->field(field);
        QVERIFY2(w, qPrintable(field));
        kvtest::typeInto(w, text);
    }

    // A cell edit of the sales grid, as the grid hands it over.
    static void setCell(kv::TFrm_Teklif *e, int row, const QString &field, const QVariant &value)
    {
        // Goes through the grid's model, not the dataset, so that the reaction of the grid to an
        // edit is part of what is tested. The row counts from 0. A refused edit makes setData
        // return false and fails here, which is why the lock test calls setData itself when it
        // expects the refusal.
        kv::ui::GridProxyModel *p = e->salesGrid()->proxyModel();
        const int c = p->columnOf(field);
        QVERIFY2(c >= 0, qPrintable(field));
        QVERIFY2(p->setData(p->index(row, c), value), qPrintable(field));
    }

    // Takes the value from the header dataset's current record, not from the database. Comparing
    // it with own() or committed() tells apart what the editor holds, what it has posted and what
    // it has saved.
    static QVariant header(const QString &f) { return dm()->Tbl_Teklif->value(f); }

    // Names are those of the data rows. "Teklif İçeriği" has no branch of its own: whatever is
    // neither "Maliyet" nor "İşçilik" gives the sales grid, so a misspelt name in a data row would
    // silently test the sales grid.
    static kv::ui::DataGrid *lineGrid(kv::TFrm_Teklif *e, const QString &name)
    {
        return name == u"Maliyet"_s ? e->costGrid() : name == u"İşçilik"_s ? e->labourGrid() : e->salesGrid();
    }

    // Brings a grid's tab to the front, as a click on the tab does.
    static void showTab(kv::TFrm_Teklif *e, QWidget *g)
    {
        // The page is found by asking which tab contains the widget, so the tests do not depend on
        // the order of the tabs. The click goes to the tab bar itself, at the middle of the tab.
        // Mouse and focus tests need this step first, because a widget on a hidden page takes
        // neither.
        for (int i = 0; i < e->tabs()->count(); ++i)
            if (e->tabs()->widget(i)->isAncestorOf(g))
                QTest::mouseClick(e->tabs()->tabBar(), Qt::LeftButton, {}, e->tabs()->tabBar()->tabRect(i).center());
        QVERIFY(g->isVisible());
    }

    // "Ürün/Hizmet Ekle" with the product picked in the selector.
    static void addProduct(kv::TFrm_Teklif *e, int product)
    {
        // The selector is a second dialog opened from within the editor, so it is driven by the
        // hook for dialogs other than the editor. The product number is captured by value: the
        // hook is stored outside this function and stays there after it returns. The hook must be
        // set before urunEkle() is called.
        kvtest::s_other = [product](QDialog *d) -> int {
            auto *sel = qobject_cast<kv::TFrm_Stok_Sec *>(d);
            // A plain test with a return instead of QVERIFY: the macro leaves with an empty
            // return, which does not compile in a lambda that returns int. Another kind of dialog
            // is answered with 0, as if nothing had been picked.
            if (!sel)
                return 0;
            sel->show();
            // The product is chosen by making it the current row of the list's dataset; urunSec()
            // then takes that row over. Its place in the list therefore does not matter.
            dm()->Tbl_Stok_Liste->locate(u"ID"_s, product);
            sel->urunSec();
            return 1;
        };
        e->urunEkle();
    }

    // Lines with the given names, added as the user adds empty lines.
    static void addLines(kv::TFrm_Teklif *e, const QStringList &names)
    {
        // A new line is added as the last one, so rowCount() - 1 is its row right after the
        // command. The quotation must have a customer already, since the command refuses to add a
        // line without one; 401 has one.
        for (const QString &n : names) {
            e->bosSatirEkle();
            setCell(e, dm()->Tbl_Teklif_Satir->rowCount() - 1, u"STOK_ADI"_s, n);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Test runs this once before the first test. Both data modules are put into the global
        // pointers the program itself uses and live as long as the test object, so the tests share
        // them and each Session only brings its own database.
        kv::Frm_DataModule_Firma = new kv::TFrm_DataModule_Firma(this);
        kv::Frm_DataModule = new kv::TFrm_DataModule(this);
    }

    // "Teklif Ekle" then "&Kaydet": committed under the proposed number, counter advanced.
    void newQuotationSavedAdvancesTheCounter()
    {
        Session s;
        // The settings hold the last number used, not the next one. With '0041' stored the editor
        // must propose 0042, leading zeros kept; saving stores 0042, and the next proposal is
        // 0043.
        s.sql(u"UPDATE TANIMLAR SET TEKLIF_NO = '0041', TEKLIFNO_TARIHAY = 'False'"_s);
        QString proposed;
        const int r = withEditor([] { kv::teklif::teklifEkle(nullptr); },
                                 [&](kv::TFrm_Teklif *e) {
                                     QCOMPARE(e->mode(), kv::TFrm_Teklif::New);
                                     // Remembered while the editor is open, since the header
                                     // dataset may no longer stand on this record when the checks
                                     // after the editor run.
                                     proposed = header(u"EVRAK_NO"_s).toString();
                                     QCOMPARE(e->numberAtShowing(), proposed);
                                     QCOMPARE(header(u"SATIS_TEMSILCISI"_s).toString(), u"Sistem Yöneticisi"_s);
                                     QCOMPARE(e->tabs()->currentIndex(), 0);
                                     type(e, u"TEKLIFIN_KONUSU"_s, u"Aydınlatma"_s);
                                     // F2 is the key for "&Kaydet". Sending it to the window tests
                                     // the shortcut along with the saving.
                                     QTest::keyClick(e, Qt::Key_F2);
                                 });
        QCOMPARE(r, int(QDialog::Accepted));
        QCOMPARE(proposed, u"0042"_s);
        QCOMPARE(s.committed(u"SELECT TEKLIFIN_KONUSU FROM TEKLIF WHERE EVRAK_NO = '0042'"_s).toString(),
                 u"Aydınlatma"_s);
        // Read as committed: the advanced counter has to be saved together with the quotation.
        // Were it left in the open transaction, another user would be offered 0042 again.
        QCOMPARE(s.committed(u"SELECT TEKLIF_NO FROM TANIMLAR"_s).toString(), u"0042"_s);
        // The next quotation is offered the next number.
        QCOMPARE(dm()->Teklif_No(), u"0043"_s);
    }

    // A typed number that a saved quotation has: refused, nothing committed, window open.
    void duplicateNumberIsRefused()
    {
        Session s;
        const int r = withEditor([] { kv::teklif::teklifEkle(nullptr); },
                                 [&](kv::TFrm_Teklif *e) {
                                     // T-401 belongs to the quotation the session starts with, so
                                     // the clash is with a record that is already saved, not with
                                     // one of this transaction.
                                     type(e, u"EVRAK_NO"_s, u"T-401"_s);
                                     e->kaydet();
                                     // A window that is still open is the sign of a refused save;
                                     // the same call with a free number closes it further down.
                                     // Both checks are needed, because the dialog's result is
                                     // known only after the script has ended.
                                     QVERIFY(e->isVisible());
                                     QVERIFY(s.said(u"Bilgi"_s, u"Teklif No Daha Önce Kullanıldı !"_s,
                                                    kv::ui::Icon::Information));
                                     // The new header must not have reached the other readers:
                                     // only T-401 counts. After the correction the quotation is
                                     // saved although it has no customer, so a customer is needed
                                     // for lines, not for the header.
                                     QCOMPARE(s.committed(u"SELECT COUNT(*) FROM TEKLIF"_s).toInt(), 1);
                                     // The user corrects it and saves.
                                     type(e, u"EVRAK_NO"_s, u"T-402"_s);
                                     e->kaydet();
                                     QVERIFY(!e->isVisible());
                                 });
        QCOMPARE(r, int(QDialog::Accepted));
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM TEKLIF WHERE EVRAK_NO = 'T-402'"_s).toInt(), 1);
    }

    // "&Vazgeç" on a new quotation with a line: no header, no line; the generators stay used.
    void cancelLeavesNothingBehind()
    {
        Session s;
        // GEN_ID with a step of 0 reads the generator without moving it. Firebird keeps generators
        // outside transactions, so a number that was drawn stays used after a rollback.
        const qint64 genBefore = s.committed(u"SELECT GEN_ID(GEN_TEKLIF_ID, 0) FROM RDB$DATABASE"_s).toLongLong();
        QVariant newId;
        // The second argument gives the new quotation customer 1 at once. Without it the line
        // added below would be refused, and the test would not show that a line disappears as
        // well.
        const int r = withEditor([] { kv::teklif::teklifEkle(nullptr, 1); },
                                 [&](kv::TFrm_Teklif *e) {
                                     newId = header(u"ID"_s);
                                     e->bosSatirEkle();
                                     QCOMPARE(dm()->Tbl_Teklif_Satir->rowCount(), 1);
                                     // F3 is the key for "&Vazgeç". The line has been added by
                                     // now, so the cancel has both a header and a line to take
                                     // back.
                                     QTest::keyClick(e, Qt::Key_F3);
                                     QVERIFY(!e->isVisible());
                                 });
        QCOMPARE(r, int(QDialog::Rejected));
        QVERIFY(newId.toLongLong() > genBefore);
        // Read through the program's own transaction, which would still show the two records if
        // cancelling had merely closed the window without undoing them. The one header left is
        // T-401.
        QCOMPARE(own(u"SELECT COUNT(*) FROM TEKLIF"_s).toInt(), 1);
        QCOMPARE(own(u"SELECT COUNT(*) FROM TEKLIF_SATIR"_s).toInt(), 0);
        // Equal to the new record's ID: opening drew the number and neither the line nor the
        // cancel moved this generator again. The number is not given back, so gaps in the IDs are
        // normal.
        QCOMPARE(s.committed(u"SELECT GEN_ID(GEN_TEKLIF_ID, 0) FROM RDB$DATABASE"_s).toLongLong(), newId.toLongLong());
    }

    // View mode: nothing changes, F2 does nothing, the change commands are off; "&Vazgeç" closes.
    void viewModeRefusesChanges()
    {
        // The last argument of editExisting, true, asks for view mode. The subject of 401 starts
        // empty, so after the attempt to type it must still be NULL.
        Session s;
        editExisting(
            [&](kv::TFrm_Teklif *e) {
                QCOMPARE(e->mode(), kv::TFrm_Teklif::View);
                type(e, u"TEKLIFIN_KONUSU"_s, u"Değişmemeli"_s);
                QVERIFY(header(u"TEKLIFIN_KONUSU"_s).isNull());
                QTest::keyClick(e, Qt::Key_F2);
                QVERIFY(e->isVisible());
                // The buttons are found by their object names, which are the Turkish captions
                // including the "&". Changing a caption's name in the editor makes findChild
                // return null here.
                for (const QString &cmd : {u"&Kaydet"_s, u"Ürün/Hizmet Ekle"_s, u"Boş Teklif Satırı Ekle"_s,
                                           u"Teklif Satırı Sil"_s, u"Seç"_s, u"Kart"_s, u"Ayarlar"_s})
                    QVERIFY2(!e->findChild<QPushButton *>(cmd)->isEnabled(), qPrintable(cmd));
                QVERIFY(e->findChild<QPushButton *>(u"&Vazgeç"_s)->isEnabled());
                QVERIFY(e->findChild<QPushButton *>(u"Günlük Kur"_s)->isEnabled());
                // Calling the command directly goes round its disabled button, so this checks that
                // the command refuses by itself and does not lean on the button's state.
                e->bosSatirEkle();
                QCOMPARE(own(u"SELECT COUNT(*) FROM TEKLIF_SATIR"_s).toInt(), 0);
                e->vazgec();
                QVERIFY(!e->isVisible());
            },
            true);
        // The datasets get their modify right back.
        QVERIFY(!dm()->Tbl_Teklif->isReadOnly());
        // The datasets belong to the shared data module and outlive the editor. If the read-only
        // state of view mode stayed on them, the next editor opened for changes could not change
        // anything.
        QVERIFY(!dm()->Tbl_Teklif_Satir->isReadOnly());
    }

    void rightsOfTheHeaderFields_data()
    {
        // Three kinds of user are told apart: one with the administrator flag, one whose flag says
        // no, and one without a flag. The last must be treated like the second, so that a missing
        // value does not grant the rights.
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("administrator") << u"yonetici"_s << true;
        QTest::newRow("ordinary user") << u"ayse"_s << false;
        QTest::newRow("no flag") << u"misafir"_s << false;
    }
    // The status, the sales representative and the approval group follow the administrator flag,
    // while the subject stays editable for the three users. The last check matters: without it an
    // editor disabled as a whole would satisfy the rows that expect false.
    void rightsOfTheHeaderFields()
    {
        QFETCH(QString, user);
        QFETCH(bool, enabled);
        Session s(user);
        editExisting([&](kv::TFrm_Teklif *e) {
            QCOMPARE(e->field(u"TEKLIF_SON_DURUM"_s)->isEnabled(), enabled);
            QCOMPARE(e->field(u"SATIS_TEMSILCISI"_s)->isEnabled(), enabled);
            QCOMPARE(e->findChild<QGroupBox *>(u"Teklif Onay Bilgisi"_s)->isEnabled(), enabled);
            QVERIFY(e->field(u"TEKLIFIN_KONUSU"_s)->isEnabled());
        });
    }

    // "Teklif Düzenle" from the list: a non-administrator only on pending quotations.
    void editRightsFromTheList_data()
    {
        // The rights depend on two things at once, the user and the quotation's status, so each
        // row names both. Ayşe may open a pending quotation but not a sent one; the administrator
        // may open even an accepted one.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("opens");
        QTest::newRow("admin, accepted") << u"yonetici"_s << u"KABUL EDİLDİ"_s << true;
        QTest::newRow("ordinary, pending") << u"ayse"_s << u"BEKLEMEDE"_s << true;
        QTest::newRow("ordinary, sent") << u"ayse"_s << u"GÖNDERİLDİ"_s << false;
        // The status alone does not open the editor: for a user without a flag even a pending
        // quotation is refused, unlike for a user whose flag says no.
        QTest::newRow("no flag, pending") << u"misafir"_s << u"BEKLEMEDE"_s << false;
    }
    void editRightsFromTheList()
    {
        QFETCH(QString, user);
        QFETCH(QString, status);
        QFETCH(bool, opens);
        Session s(user);
        kv::Dataset *list = dm()->Tbl_Teklif_Liste;
        // The command works on the current row of this list, which the main window would normally
        // have filled. There is no main window here, so the test gives the list a query of its own
        // and sets the status on its only row.
        list->setSelectSql(u"SELECT T.*, R.UNVANI FROM TEKLIF T LEFT JOIN REHBER R ON R.ID = T.CARI_KART_ID"_s);
        list->open();
        list->edit();
        list->setValue(u"TEKLIF_SON_DURUM"_s, status);
        list->post();
        // The script cancels straight away, because only the opening is of interest. When the
        // right is missing the script does not run and the result is -2.
        const int r = withEditor([] { kv::teklif::teklifDuzenle(nullptr); }, [](kv::TFrm_Teklif *e) { e->vazgec(); });
        QCOMPARE(r != -2, opens);
        // Compared with the opposite of "opens", so the check works both ways: the refusal has to
        // be told to the user, and an opening must not come with the warning.
        QCOMPARE(s.said(u"Uyarı"_s, u"Yetkiniz Yok !"_s, kv::ui::Icon::Warning), !opens);
        // Looking is open to everyone.
        QCOMPARE(withEditor([] { kv::teklif::teklifIncele(nullptr); }, [](kv::TFrm_Teklif *e) { e->vazgec(); }),
                 int(QDialog::Rejected));
    }

    // The add commands need a customer first.
    void addingNeedsACustomer()
    {
        Session s;
        const int r = withEditor([] { kv::teklif::teklifEkle(nullptr); },
                   [&](kv::TFrm_Teklif *e) {
                       int selectors = 0;
                       // Counts the other dialogs that open. The check for a customer has to come
                       // before the product or package selector is shown, so the count must still
                       // be 0 at the end.
                       kvtest::s_other = [&](QDialog *) {
                           ++selectors;
                           return 0;
                       };
                       // A list of member pointers, so that the three commands go through the same
                       // checks. A new command that adds lines belongs in this list.
                       for (void (kv::TFrm_Teklif::*cmd)() :
                            {&kv::TFrm_Teklif::urunEkle, &kv::TFrm_Teklif::bosSatirEkle,
                             &kv::TFrm_Teklif::stokPaketEkle}) {
                           // Emptied before each command: the three give the same notice, and one
                           // left from the command before would satisfy the check for the next.
                           s.dialogs.records.clear();
                           (e->*cmd)();
                           // The text is compared as a whole, with the blank after the full stop.
                           QVERIFY(s.said(u"Bilgi"_s, u"Öncelikle bir müşteri seçiniz. "_s,
                                          kv::ui::Icon::Information));
                       }
                       QCOMPARE(selectors, 0);
                       QCOMPARE(dm()->Tbl_Teklif_Satir->rowCount(), 0);
                       e->vazgec();
                   });
        QCOMPARE(r, int(QDialog::Rejected));
    }

    // The worked example of the line computations, typed into the sales grid cell by cell:
    // every edit shows the database's amounts and the header totals at once.
    void cellEditsShowTheDatabaseAmounts()
    {
        Session s;
        editExisting([&](kv::TFrm_Teklif *e) {
            e->bosSatirEkle();
            kv::Dataset *lines = dm()->Tbl_Teklif_Satir;
            QCOMPARE(lines->rowCount(), 1);
            // A new line takes its rate and currency from the header, here EUR at 50, before
            // anything is typed into it.
            QCOMPARE(lines->value(u"TEKLIF_KUR"_s).toDouble(), 50.0);
            QCOMPARE(lines->value(u"TEKLIF_PARA_BIRIMI"_s).toString(), u"EUR"_s);
            // The numbers step by step: 3 × 100 = 300; less 10 % is 270; less 5 % is 256.50; less
            // 2 % is 251.37; less the fixed amount of 1.37 is 250, the VAT base. With 20 % VAT the
            // total is 300 again. The discounts apply one after the other, not as a sum of 17 %.
            setCell(e, 0, u"MIKTAR"_s, 3);
            setCell(e, 0, u"BIRIM_FIYAT"_s, 100);
            setCell(e, 0, u"ISK_1"_s, 10);
            setCell(e, 0, u"ISK_2"_s, 5);
            setCell(e, 0, u"ISK_3"_s, 2);
            setCell(e, 0, u"SATIR_ISK"_s, 1.37);
            setCell(e, 0, u"KDV_ORANI"_s, 20);
            // The amount column stays at 300, quantity times price before the discounts; it equals
            // the grand total only by the choice of the numbers. The checks cover the places the
            // user reads the result: the cell, the grid's footer and the header field.
            QCOMPARE(e->salesGrid()->cellText(0, u"TUTAR"_s).trimmed(), u"300,00 EUR"_s);
            QCOMPARE(lines->value(u"KDV_MATRAH"_s).toDouble(), 250.0);
            QCOMPARE(header(u"GENEL_TOPLAM"_s).toDouble(), 300.0);
            QCOMPARE(e->salesGrid()->footerText(u"SATIR_TOPLAM"_s).trimmed(), u"300,00"_s);
            QCOMPARE(qobject_cast<kv::ui::NumberEdit *>(e->field(u"GENEL_TOPLAM"_s))->value().toDouble(), 300.0);
        });
    }

    // A unit price shows the decimals it has, two to four, wherever a line is shown, so
    // that the line adds up as shown: 12 × 0,4825 = 5,79, not 12 × 0,48. The sales grid as
    // typed, the labour and option grids, and the quotation-line report.
    void unitPricesShowTheirDecimals()
    {
        Session s;
        // The option is written before the editor opens, so that it is there when the option grid
        // is read. It belongs to quotation 401 but is no quotation line, so the report further
        // down still counts one row.
        s.sql(u"INSERT INTO TEKLIF_OPSIYON (ID, TEKLIF_ID, SIRA, STOK_ADI, MIKTAR, BIRIM_FIYAT) "
              "VALUES (701, 401, 1, 'Yedek vida', 12, 0.4825)"_s);
        editExisting([&](kv::TFrm_Teklif *e) {
            e->bosSatirEkle();
            setCell(e, 0, u"MIKTAR"_s, 12);
            // The cases cover both limits. 12.5 and 3 are filled up to two decimals, 2.125 keeps
            // its three, and 1234.56789 is rounded to four, 1.234,5679. The smallest price,
            // 0.0001, must not be shown as zero.
            const QList<QPair<double, QString>> prices = {
                {0.4825, u"0,4825 EUR"_s}, {12.5, u"12,50 EUR"_s}, {3, u"3,00 EUR"_s},
                {1234.56789, u"1.234,5679 EUR"_s}, {2.125, u"2,125 EUR"_s}, {0.0001, u"0,0001 EUR"_s}};
            for (const auto &[price, shown] : prices) {
                setCell(e, 0, u"BIRIM_FIYAT"_s, price);
                QCOMPARE(e->salesGrid()->cellText(0, u"BIRIM_FIYAT"_s).trimmed(), shown);
            }
            // The loop left the price at 0.0001, so the price of the example is set again. 12 ×
            // 0.4825 is exactly 5.79, while the price rounded to two decimals would give 5.76.
            setCell(e, 0, u"BIRIM_FIYAT"_s, 0.4825);
            QCOMPARE(e->salesGrid()->cellText(0, u"TUTAR"_s).trimmed(), u"5,79 EUR"_s);
            // The labour price is written through the dataset, with edit and post, because setCell
            // writes to the sales grid. The labour grid shows the same lines and must follow the
            // change.
            dm()->Tbl_Teklif_Satir->edit();
            dm()->Tbl_Teklif_Satir->setValue(u"ISCILIK_BIRIM_FIYAT"_s, 2.125);
            dm()->Tbl_Teklif_Satir->post();
            QCOMPARE(e->labourGrid()->cellText(0, u"ISCILIK_BIRIM_FIYAT"_s).trimmed(), u"2,125 EUR"_s);
            QCOMPARE(e->optionsPage()->grid()->cellText(0, u"BIRIM_FIYAT"_s).trimmed(), u"0,4825 EUR"_s);
            e->kaydet();
        });
        kv::TFrm_Raporlar w(kv::ReportKind::QuotationLines);
        // The report fetches its rows in the background, so the count is asked only once fetching
        // has ended. The 20 seconds are an upper limit; the wait stops as soon as the condition
        // holds.
        QTRY_VERIFY_WITH_TIMEOUT(!dm()->Tbl_Raporlar->isFetching(), 20000);
        QCOMPARE(dm()->Tbl_Raporlar->rowCount(), 1);
        // The report shows the same decimals as the grids but without the currency behind the
        // number.
        QCOMPARE(w.grid()->cellText(0, u"BIRIM_FIYAT"_s), u"0,4825"_s);
        QCOMPARE(w.grid()->cellText(0, u"ISCILIK_BIRIM_FIYAT"_s), u"2,125"_s);
    }

    // Add, copy, move and delete lines; the last delete zeroes the thirteen totals.
    void lineCommands()
    {
        Session s;
        editExisting([&](kv::TFrm_Teklif *e) {
            kv::Dataset *lines = dm()->Tbl_Teklif_Satir;
            e->bosSatirEkle();
            setCell(e, 0, u"STOK_ADI"_s, u"Birinci"_s);
            setCell(e, 0, u"MIKTAR"_s, 2);
            setCell(e, 0, u"BIRIM_FIYAT"_s, 10);
            setCell(e, 0, u"OZEL_ALAN_2"_s, u"Kırmızı"_s);
            e->bosSatirEkle();
            setCell(e, 1, u"STOK_ADI"_s, u"İkinci"_s);
            setCell(e, 1, u"BIRIM_FIYAT"_s, 5);
            // 2 × 10 for the first line plus 5 for the second. The second line was given no
            // quantity, so the 25 also shows that an empty line starts with a quantity of 1.
            QCOMPARE(header(u"TOPLAM"_s).toDouble(), 25.0);

            // The copy of the first line comes last, with the same values, and counts in the totals.
            QVERIFY(lines->setCurrentRow(0));
            // Copies the dataset's current row, which is why row 0 is made current first. The
            // second line was added last and would be copied otherwise.
            e->satirKopyala();
            QCOMPARE(lines->rowCount(), 3);
            QCOMPARE(lines->valueAt(2, lines->fieldIndex(u"STOK_ADI"_s)).toString(), u"Birinci"_s);
            QCOMPARE(lines->valueAt(2, lines->fieldIndex(u"OZEL_ALAN_2"_s)).toString(), u"Kırmızı"_s);
            QCOMPARE(lines->valueAt(2, lines->fieldIndex(u"TUTAR"_s)).toDouble(), 20.0);
            // The copy has to be a record with its own key. 20 + 5 + 20 then makes the 45 checked
            // next, so the database has counted it as a line of its own.
            QVERIFY(lines->valueAt(2, lines->fieldIndex(u"ID"_s)) != lines->valueAt(0, lines->fieldIndex(u"ID"_s)));
            QCOMPARE(header(u"TOPLAM"_s).toDouble(), 45.0);
            // The copy's computations are back on: a later edit of the copy is computed.
            setCell(e, 2, u"MIKTAR"_s, 3);
            QCOMPARE(lines->valueAt(2, lines->fieldIndex(u"TUTAR"_s)).toDouble(), 30.0);

            // Reads the names in the dataset's row order at the time of each call, so every
            // comparison sees the order after the last move.
            const auto names = [&] {
                QStringList out;
                for (int r = 0; r < lines->rowCount(); ++r)
                    out << lines->valueAt(r, lines->fieldIndex(u"STOK_ADI"_s)).toString();
                return out;
            };
            // The moves start with the lines at 20, 5 and 30. Both ends are tried: up on the first
            // line and down on the last must leave the order as it is. Two lines are called
            // "Birinci", so after the last move the amount of 30 tells which of them went up.
            QVERIFY(lines->setCurrentRow(0));
            e->satirYukari(); // already first
            QCOMPARE(names(), (QStringList{u"Birinci"_s, u"İkinci"_s, u"Birinci"_s}));
            e->satirAsagi();
            QCOMPARE(names(), (QStringList{u"İkinci"_s, u"Birinci"_s, u"Birinci"_s}));
            QCOMPARE(lines->currentRow(), 1); // the moved line stays focused
            QVERIFY(lines->setCurrentRow(2));
            e->satirAsagi(); // already last
            QCOMPARE(names(), (QStringList{u"İkinci"_s, u"Birinci"_s, u"Birinci"_s}));
            e->satirYukari();
            QCOMPARE(lines->value(u"TUTAR"_s).toDouble(), 30.0);
            QCOMPARE(lines->currentRow(), 1);

            // Deleting: asked first; "No" keeps the line.
            s.dialogs.answers = {false};
            // The answers are used up in order, one for each question. The single "No" must leave
            // the three lines in place.
            e->satirSil();
            QVERIFY(s.said(u"Dikkat"_s, u"Teklif satırını silmek istiyor musunuz?"_s, kv::ui::Icon::Warning));
            QCOMPARE(lines->rowCount(), 3);
            // A cost typed by the user and not summed from the lines. It gives M_NAKLIYE a value
            // other than zero, so the check after the last delete shows that such fields are reset
            // too.
            type(e, u"M_NAKLIYE"_s, u"20"_s);
            s.dialogs.answers = {true, true, true};
            // The current line is the copy at 30, which was just moved up. Without it 5 + 20
            // remain, the 25 compared below.
            e->satirSil();
            QCOMPARE(lines->rowCount(), 2);
            QCOMPARE(header(u"TOPLAM"_s).toDouble(), 25.0); // the database's sum of the rest
            e->satirSil();
            e->satirSil();
            QCOMPARE(lines->rowCount(), 0);
            for (const QString &f :
                 {u"TOPLAM"_s, u"ISKONTO_TOPLAM"_s, u"KDV_TOPLAM"_s, u"GENEL_TOPLAM"_s, u"TEKLIF_KAR_ORANI"_s,
                  u"TEKLIF_KAR"_s, u"DIP_ISKONTO"_s, u"DIP_ISKONTO_ORANI"_s, u"M_URUN_TOPLAM"_s, u"M_ISCILIK"_s,
                  u"M_NAKLIYE"_s, u"M_GENEL_GIDER"_s, u"M_TOPLAM"_s})
                QCOMPARE(own(u"SELECT %1 FROM TEKLIF WHERE ID = 401"_s.arg(f)).toDouble(), 0.0);
            // Earlier notices are removed, so what is found next was said by the commands on the
            // empty list. Deleting and copying use different texts for "no record".
            s.dialogs.records.clear();
            e->satirSil();
            QVERIFY(s.said(u"Uyarı"_s, u"Silinecek kayıt bulunamadı !"_s, kv::ui::Icon::Warning));
            e->satirKopyala();
            QVERIFY(s.said(u"Uyarı"_s, u"Kayıt bulunamadı !"_s, kv::ui::Icon::Warning));
            e->kaydet();
        });
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM TEKLIF_SATIR"_s).toInt(), 0);
    }

    // Header reactions: the applied rate, the date and the customer go into every line.
    void headerChangesReachEveryLine()
    {
        Session s;
        editExisting([&](kv::TFrm_Teklif *e) {
            // Ten lines rather than one, so that a change reaching just the current line would be
            // noticed: the lists compared below must have ten equal values.
            for (int i = 0; i < 10; ++i)
                e->bosSatirEkle();
            // Typed with a decimal comma, as the user's locale writes it; the database holds 52.5.
            // The date below is typed as day, month, year, so 05.03.2026 is the fifth of March.
            type(e, u"UYGULANAN_KUR"_s, u"52,5"_s);
            QCOMPARE(ownColumn(u"SELECT TEKLIF_KUR FROM TEKLIF_SATIR WHERE TEKLIF_ID = 401 ORDER BY SIRA"_s),
                     QList<double>(10, 52.5));
            type(e, u"TARIH"_s, u"05.03.2026"_s);
            QCOMPARE(own(u"SELECT COUNT(*) FROM TEKLIF_SATIR WHERE TARIH = '2026-03-05'"_s).toInt(), 10);
            auto *customer = qobject_cast<QComboBox *>(e->field(u"CARI_KART_ID"_s));
            QVERIFY(customer);
            QVERIFY(e->customerHasNotes()); // customer 1 has notes: the marker blinks
            const int cinar = customer->findText(u"Çınar Yapı"_s);
            // Setting the index from code does not make QComboBox emit activated(), which is kept
            // for choices made by the user. The test therefore emits it itself; without that the
            // editor would not react to the new customer.
            customer->setCurrentIndex(cinar);
            Q_EMIT customer->activated(cinar); // as a choice from the list
            QCOMPARE(header(u"CARI_KART_ID"_s).toInt(), 2);
            // The third discount comes from the customer: with customer 2 it is 7 % on each line.
            // The lines are rewritten, not just the header.
            QCOMPARE(ownColumn(u"SELECT ISK_3 FROM TEKLIF_SATIR WHERE TEKLIF_ID = 401"_s), QList<double>(10, 7.0));
            QCOMPARE(own(u"SELECT COUNT(*) FROM TEKLIF_SATIR WHERE CARI_KART_ID = 2"_s).toInt(), 10);
            QVERIFY(!e->customerHasNotes()); // customer 2 has none
            QVERIFY(!e->notesMarker()->isVisibleTo(e));
            e->vazgec();
        });
        // The rate was posted along with the lines but not saved. After the cancel the committed
        // header must still have the 50 it started with.
        QCOMPARE(s.committed(u"SELECT UYGULANAN_KUR FROM TEKLIF WHERE ID = 401"_s).toDouble(), 50.0);
    }

    // "Teklifi Hatırlat" dates the reminder today and enables it; unticked, both go away.
    void reminderFollowsTheBox()
    {
        Session s;
        editExisting([&](kv::TFrm_Teklif *e) {
            // The box stores the words 'True' and 'False', not a number, so the comparisons below
            // are with text. The date field can be used only while the box is ticked.
            auto *box = qobject_cast<QCheckBox *>(e->field(u"ANIMSAT"_s));
            QWidget *date = e->field(u"HATIRLATMA"_s);
            QVERIFY(box && date);
            QVERIFY(!date->isEnabled());
            box->click();
            QCOMPARE(own(u"SELECT ANIMSAT FROM TEKLIF WHERE ID = 401"_s).toString(), u"True"_s);
            QCOMPARE(own(u"SELECT HATIRLATMA FROM TEKLIF WHERE ID = 401"_s).toDate(), QDate::currentDate());
            QVERIFY(date->isEnabled());
            // The click alone writes the record, without leaving the field or saving. The reminder
            // is still part of the open transaction and goes away when the editor is cancelled.
            QVERIFY(!dm()->Tbl_Teklif->isEditing()); // posted at once
            box->click();
            QCOMPARE(own(u"SELECT ANIMSAT FROM TEKLIF WHERE ID = 401"_s).toString(), u"False"_s);
            // Unticking has to empty the date, not just disable its field; a date left behind
            // would come back with the next tick or be taken for a reminder.
            QVERIFY(own(u"SELECT HATIRLATMA FROM TEKLIF WHERE ID = 401"_s).isNull());
            QVERIFY(!date->isEnabled());
            e->vazgec();
        });
    }

    // The document discount and rounding spread as one ISK_4 over the lines (worked example).
    void documentDiscountSpreadsOverTheLines()
    {
        Session s;
        editExisting([&](kv::TFrm_Teklif *e) {
            e->bosSatirEkle();
            setCell(e, 0, u"MIKTAR"_s, 6);
            setCell(e, 0, u"BIRIM_FIYAT"_s, 100);
            setCell(e, 0, u"KDV_ORANI"_s, 20);
            // The third discount can come from the customer, as the customer change shows. It is
            // set to 0 on both lines so that the example starts from whole amounts of 600 and 400.
            setCell(e, 0, u"ISK_3"_s, 0);
            e->bosSatirEkle();
            setCell(e, 1, u"MIKTAR"_s, 4);
            setCell(e, 1, u"BIRIM_FIYAT"_s, 100);
            setCell(e, 1, u"KDV_ORANI"_s, 10);
            setCell(e, 1, u"ISK_3"_s, 0);
            // Two VAT rates are used on purpose: 600 at 20 % and 400 at 10 % make 720 + 440 = 1160
            // with VAT. The 5 % discount brings that to 1102, and the rounding of 2 to 1100.
            type(e, u"DIP_ISKONTO_ORANI"_s, u"5"_s);
            type(e, u"YUVARLA"_s, u"2"_s);
            // The rounding is turned into a further discount. After 5 % the total is 1102 and
            // stands for 95 %, so 2 of it are 2 × 95 / 1102 = 190 / 1102, about 0.1724 %. Each
            // line gets the same 5.1724 %, and 1160 less that is 1100.
            const double isk4 = 5.0 + 190.0 / 1102.0;
            for (double v : ownColumn(u"SELECT ISK_4 FROM TEKLIF_SATIR WHERE TEKLIF_ID = 401"_s))
                QVERIFY2(qAbs(v - isk4) < 1e-9, qPrintable(QString::number(v, 'f', 12)));
            kv::Dataset *lines = dm()->Tbl_Teklif_Satir;
            QVERIFY(qAbs(lines->valueAt(0, lines->fieldIndex(u"ISK_4"_s)).toDouble() - isk4) < 1e-9);
            // Amounts are compared in whole cents, since the share has endless decimals. The
            // document discount is 5 % of 1000, so 50; the discount total of 51.72 also contains
            // the part that comes from the rounding.
            QCOMPARE(qRound64(header(u"DIP_ISKONTO"_s).toDouble() * 100), 5000);
            QCOMPARE(qRound64(header(u"GENEL_TOPLAM"_s).toDouble() * 100), 110000);
            QCOMPARE(qRound64(header(u"ISKONTO_TOPLAM"_s).toDouble() * 100), 5172);
            // Typing the amount instead gives the rate.
            type(e, u"DIP_ISKONTO"_s, u"100"_s);
            // The amount of 100 on 1000 gives a rate of 10 %. The rounding of 2 typed before still
            // applies: 1160 × 0.9 = 1044, less 2 is 1042.
            QCOMPARE(qRound64(header(u"DIP_ISKONTO_ORANI"_s).toDouble() * 100), 1000);
            QCOMPARE(qRound64(header(u"GENEL_TOPLAM"_s).toDouble() * 100), 104200);
            e->vazgec();
        });
    }

    // A product from the selector: the database fills the line; the info box shows prices.
    void productFromTheSelector()
    {
        // An earlier quotation to the same customer quoted the product: its price shows.
        Session s(u"yonetici"_s,
                  {u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, REVIZYON, EVRAK_NO, TARIH, CARI_KART_ID, PARA_BIRIMI, "
                   "UYGULANAN_KUR) VALUES (400, 1, 0, 'T-400', '2026-02-01', 1, 'EUR', 50)"_s,
                   u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR, TEKLIF_KUR, "
                   "TEKLIF_PARA_BIRIMI) VALUES (GEN_ID(GEN_TEKLIF_SATIR_ID, 1), 400, '2026-02-01', 1, 201, 4, 50, "
                   "'EUR')"_s,
                   u"UPDATE TEKLIF_SATIR SET BIRIM_FIYAT = 77 WHERE TEKLIF_ID = 400"_s});
        editExisting([&](kv::TFrm_Teklif *e) {
            // The price is converted through TL: 100 USD × 40 = 4000 TL, divided by the
            // quotation's rate of 50 is 80 EUR. The quantity is 1, so the header's sum is 80 as
            // well.
            addProduct(e, 201);
            kv::Dataset *lines = dm()->Tbl_Teklif_Satir;
            QCOMPARE(lines->rowCount(), 1);
            QCOMPARE(lines->value(u"STOK_ADI"_s).toString(), u"Kablo"_s);
            // 100 USD at 40 into EUR at 50, less the customer's 2 %.
            QCOMPARE(qRound64(lines->value(u"BIRIM_FIYAT"_s).toDouble() * 100), 8000);
            QCOMPARE(qRound64(header(u"TOPLAM"_s).toDouble() * 100), 8000);
            // The last price is asked once the event that changed the line is handled.
            QTRY_COMPARE(e->lastPriceTexts().value(0), u"01.02.2026"_s);
            // Three texts: the date, the quantity with its unit, and the price with its currency,
            // here those of quotation 400. The checks look at the start and end of the text, so
            // the number of decimals is left open.
            const QStringList last = e->lastPriceTexts();
            QVERIFY2(last.value(1).startsWith(u"4"_s) && last.value(1).endsWith(u"mt"_s), qPrintable(last.value(1)));
            QVERIFY2(last.value(2).startsWith(u"77,"_s) && last.value(2).endsWith(u"EUR"_s), qPrintable(last.value(2)));
            e->kaydet();
        });
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM TEKLIF_SATIR WHERE TEKLIF_ID = 401"_s).toInt(), 1);
    }

    // Two programs on one database through the server: while another user holds the
    // quotation's header (an uncommitted change), a line edit here gets the database's
    // lock conflict at once; "&Vazgeç" and a later "&Kaydet" work and both users' saved
    // work stays.
    void lockConflictWithAnotherUser()
    {
        // Two connections to the same file are needed at the same time, which the test does
        // through a server. Without one the test is skipped, not failed.
        if (!kvtest::serverAvailable())
            QSKIP("no test server configured (./test.sh starts one)");
        kvtest::AppFixture fixture;
        kv::ui::ScopedScriptedDialogs dialogs;
        // A random number in the file name keeps runs that share the server's folder from meeting
        // each other's database.
        const QString name = u"teklif_lock_%1.fdb"_s.arg(QRandomGenerator::global()->generate());
        const QString file = kvtest::makeCompanyDatabase(kvtest::serverFolder(), name);
        kvtest::shareWithServer(file);
        // Declared before the other user's attachment, so C++ runs it after that attachment and
        // its transactions have been destroyed. The program's own connection is closed first, then
        // the file is deleted.
        const auto cleanup = qScopeGuard([&] {
            kv::Frm_DataModule->disconnect();
            QFile::remove(file);
        });
        fb::Attachment other;
        other.attach(kvtest::server(file));
        {
            // The block ends this transaction before the program connects, so the quotation is
            // committed and visible to both sides. It is in TL at a rate of 1, which keeps
            // conversion out of the numbers: one piece at 10.
            fb::Transaction tr(other);
            for (const QString &sql :
                 {u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, REVIZYON, EVRAK_NO, PARA_BIRIMI, UYGULANAN_KUR, "
                  "TEKLIF_SON_DURUM) VALUES (401, 1, 0, 'T-401', 'TL', 1, 'BEKLEMEDE')"_s,
                  u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, STOK_ADI, MIKTAR, BIRIM_FIYAT, TEKLIF_KUR, "
                  "TEKLIF_PARA_BIRIMI) VALUES (601, 401, 'Kablo', 1, 10, 1, 'TL')"_s})
                fb::executeImmediate(tr, sql);
            tr.commit();
        }
        kv::Frm_DataModule->connectToPath(kvtest::server(file));

        // The other user changes the header and has not saved yet.
        fb::Transaction holding(other);
        // Not committed, so this transaction goes on holding the header record of 401 until the
        // commit after the first editor has closed.
        fb::executeImmediate(holding, u"UPDATE TEKLIF SET TEKLIFIN_KONUSU = 'Öbür kullanıcı' WHERE ID = 401"_s);

        withEditor([] { kv::teklif::teklifAc(nullptr, 401, {}, false); },
                   [&](kv::TFrm_Teklif *e) {
                       kv::ui::GridProxyModel *p = e->salesGrid()->proxyModel();
                       // The quantity belongs to a line, but changing it also changes the totals
                       // in the header, the record the other user holds. That is why an edit of a
                       // line runs into the lock. setData must report the refusal as false.
                       QVERIFY(!p->setData(p->index(0, p->columnOf(u"MIKTAR"_s)), 5));
                       QVERIFY(dialogs.last());
                       QCOMPARE(dialogs.last()->caption, u"Hata"_s);
                       QVERIFY2(dialogs.last()->text.startsWith(
                                    u"Bu kayıt şu anda başka bir kullanıcı tarafından düzenleniyor."_s),
                                qPrintable(dialogs.last()->text));
                       // The message for the user is plain Turkish; the database's own wording is
                       // kept in the details, where "concurrent" identifies the kind of error.
                       QVERIFY(dialogs.last()->details.contains(u"concurrent"_s));
                       // The refused value stays in the line as an edit in progress, so the user
                       // can try again. "&Vazgeç" must then be able to drop it and close the
                       // window.
                       QVERIFY(dm()->Tbl_Teklif_Satir->isEditing()); // kept for the user
                       e->vazgec();
                       QVERIFY(!e->isVisible());
                   });
        // Released only after the first editor has closed. The second editor therefore opens on a
        // header that already has the other user's subject, and its save keeps that text.
        holding.commit();

        // Now the header is free: the same edit goes through and is saved.
        dialogs.records.clear();
        const int saved = withEditor([] { kv::teklif::teklifAc(nullptr, 401, {}, false); },
                   [&](kv::TFrm_Teklif *e) {
                       setCell(e, 0, u"MIKTAR"_s, 5);
                       QCOMPARE(header(u"TOPLAM"_s).toDouble(), 50.0);
                       e->kaydet();
                       QVERIFY2(!e->isVisible(), qPrintable(dialogs.texts().join(u" / "_s)));
                   });
        QVERIFY2(saved == QDialog::Accepted, qPrintable(dialogs.texts().join(u" / "_s)));
        // A new transaction on the other user's connection, so what it reads is what both sides
        // have committed. The subject comes from the other user; the 5 pieces and the total of 5 ×
        // 10 = 50 come from the editor.
        fb::Transaction check(other);
        fb::Statement st(other, check, u"SELECT H.TEKLIFIN_KONUSU, H.TOPLAM, L.MIKTAR FROM TEKLIF H "
                                       "JOIN TEKLIF_SATIR L ON L.TEKLIF_ID = H.ID WHERE H.ID = 401"_s);
        st.open();
        QVERIFY(st.fetch());
        QCOMPARE(st.value(0).toString(), u"Öbür kullanıcı"_s);
        QCOMPARE(st.value(1).toDouble(), 50.0);
        QCOMPARE(st.value(2).toDouble(), 5.0);
    }

    // The main window prepares the editor's opening while the user reads the list; what
    // other users save in between (a customer renamed, a currency added, a payment-plan
    // row on this quotation, a new user) is still what the editor then shows.
    void anOpeningPreparedAheadSeesWhatOthersSavedMeanwhile()
    {
        Session s;
        // The steps are run one after the other in the order of the list, here without pauses.
        // Together they do ahead of time what an opening needs that does not depend on the
        // quotation.
        for (const auto &step : kv::teklif::warmUpSteps())
            step();
        QVERIFY(dm()->Tbl_Lkp_Cari->isActive());
        // The payment plan belongs to one quotation and is not opened in advance, as it is not
        // known yet which one the user will pick. The customer list is open already, so its rows
        // could be out of date when the editor appears.
        QVERIFY(!dm()->Tbl_Odeme_Plani->isActive());
        s.fixture.companySql({
            u"UPDATE REHBER SET UNVANI = 'Işık Elektrik A.Ş.' WHERE ID = 1"_s,
            u"INSERT INTO DOVIZ (ID, KOD, TANIM) VALUES (GEN_ID(GEN_DOVIZ_ID, 1), 'GBP', 'İngiliz Sterlini')"_s,
            u"INSERT INTO ODEME_PLANI (ID, TEKLIF_ID, ACIKLAMA) VALUES (GEN_ID(GEN_ODEME_PLANI_ID, 1), 401, 'Peşin')"_s,
        });
        // Users are kept in the registry database, not in the company's, so a new user is a change
        // in a second database that the opening has to notice as well.
        s.fixture.registrySql(u"INSERT INTO KULLANICI (ID, KULLANICI_ADI, ADI_SOYADI, YONETICI) "
                              "VALUES (GEN_ID(GEN_KULLANICI_ID, 1), 'yeni', 'Yeni Temsilci', 'False')"_s);
        editExisting([](kv::TFrm_Teklif *e) {
            // The customer list was read before the renaming, so finding the new name shows that
            // the opening has read it again.
            QVERIFY(dm()->Tbl_Lkp_Cari->locate(u"UNVANI"_s, u"Işık Elektrik A.Ş."_s));
            QVERIFY(dm()->Tbl_Doviz_Lkp->locate(u"KOD"_s, u"GBP"_s));
            QCOMPARE(dm()->Tbl_Odeme_Plani->rowCount(), 1);
            QCOMPARE(dm()->Tbl_Odeme_Plani->value(u"ACIKLAMA"_s).toString(), u"Peşin"_s);
            auto *temsilci = e->findChild<QComboBox *>(u"SATIS_TEMSILCISI"_s);
            QVERIFY(temsilci);
            QVERIFY(temsilci->findText(u"Yeni Temsilci"_s) >= 0);
            e->vazgec();
        });
        // The user list read for that opening is not kept past it.
        s.fixture.registrySql(u"INSERT INTO KULLANICI (ID, KULLANICI_ADI, ADI_SOYADI, YONETICI) "
                              "VALUES (GEN_ID(GEN_KULLANICI_ID, 1), 'ikinci', 'İkinci Temsilci', 'False')"_s);
        // A second opening without the steps in front of it. The first one has already read the
        // users once; keeping that list would hide a user added since.
        editExisting([](kv::TFrm_Teklif *e) {
            auto *temsilci = e->findChild<QComboBox *>(u"SATIS_TEMSILCISI"_s);
            QVERIFY(temsilci && temsilci->findText(u"İkinci Temsilci"_s) >= 0);
            e->vazgec();
        });
        QVERIFY(kv::Rights::userNames().contains(u"İkinci Temsilci"_s));
    }

    // The header's customer buttons: "Kart" needs a customer; "Ekle" puts the new
    // customer into the header and its lines, unsaved until "&Kaydet".
    void customerButtons()
    {
        Session s;
        const int r = withEditor([] { kv::teklif::teklifEkle(nullptr); },
                   [&](kv::TFrm_Teklif *e) {
                       // The new quotation has no customer yet, so there is no card to show and
                       // the notice appears instead.
                       e->musteriKart();
                       QVERIFY(s.said(u"Bilgi"_s, u"Kayıt bulunumadı !"_s, kv::ui::Icon::Information));
                       kvtest::s_other = [&](QDialog *d) -> int {
                           auto *card = qobject_cast<kv::TFrm_Cari_Kart *>(d);
                           if (!card)
                               return 0;
                           card->show();
                           QLineEdit *name = card->editor(u"UNVANI"_s);
                           name->setText(u"Yeni Müşteri A.Ş."_s);
                           // setText() clears the modified mark and does not emit
                           // editingFinished(). Both are supplied by hand, so that the card takes
                           // the name as if it had been typed and the field left.
                           name->setModified(true);
                           Q_EMIT name->editingFinished();
                           card->groupBox()->setCurrentIndex(card->groupBox()->findText(u"Bayiler"_s));
                           // As with the customer list of the header, choosing the index from code
                           // does not count as a choice by the user; the signal has to be sent.
                           Q_EMIT card->groupBox()->activated(card->groupBox()->currentIndex());
                           card->kaydet();
                           // Hands the card's own outcome back, so "Ekle" sees whether the card
                           // was saved or cancelled. A fixed value would hide a save that was
                           // refused.
                           return card->result();
                       };
                       e->musteriEkle();
                       const QVariant id = header(u"CARI_KART_ID"_s);
                       QVERIFY2(!id.isNull(), qPrintable(s.dialogs.texts().join(u" / "_s)));
                       // Read as committed while the quotation is still unsaved: the customer is
                       // kept even if the quotation is then cancelled.
                       QCOMPARE(s.committed(u"SELECT UNVANI FROM REHBER WHERE ID = %1"_s.arg(id.toLongLong())).toString(),
                                u"Yeni Müşteri A.Ş."_s); // the card saves the customer itself
                       auto *customer = qobject_cast<QComboBox *>(e->field(u"CARI_KART_ID"_s));
                       QCOMPARE(customer->currentText(), u"Yeni Müşteri A.Ş."_s);
                       // Now lines can be added, and they carry the customer.
                       e->bosSatirEkle();
                       // One line has been accepted, which needs a customer in the header: the new
                       // one is really set there and not just displayed.
                       QCOMPARE(dm()->Tbl_Teklif_Satir->rowCount(), 1);
                       e->kaydet();
                   });
        QCOMPARE(r, int(QDialog::Accepted));
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM TEKLIF T JOIN REHBER R ON R.ID = T.CARI_KART_ID "
                             "WHERE R.UNVANI = 'Yeni Müşteri A.Ş.'"_s)
                     .toInt(),
                 1);
    }

    // The quotation page opens the editor and lists what it saved.
    void quotationPageOpensTheEditor()
    {
        Session s;
        kv::teklif::registerOpeners();
        kv::TFrm_Ana_Form w;
        w.show();
        kv::Dataset *list = dm()->Tbl_Teklif_Liste;
        QCOMPARE(list->rowCount(), 1); // T-401, pending
        const int r = withEditor([&] { w.action(u"Teklif Ekle"_s)->trigger(); },
                                 [&](kv::TFrm_Teklif *e) { e->kaydet(); });
        QCOMPARE(r, int(QDialog::Accepted));
        QCOMPARE(list->rowCount(), 2); // re-read when the editor closed
        // Moves the list to T-401. The view and edit commands act on the current row, and after
        // the re-read that may be the new quotation.
        QVERIFY(list->locate(u"EVRAK_NO"_s, u"T-401"_s));
        // Starts with a mode that neither of the next two openings uses. Were a script not to run,
        // the comparison after it would fail instead of passing by chance.
        kv::TFrm_Teklif::Mode seen = kv::TFrm_Teklif::New;
        // The script neither saves nor cancels; the editor is closed for it once it ends, and that
        // counts as Rejected.
        QCOMPARE(withEditor([&] { w.action(u"Teklif İncele"_s)->trigger(); },
                            [&](kv::TFrm_Teklif *e) {
                                seen = e->mode();
                                QCOMPARE(header(u"EVRAK_NO"_s).toString(), u"T-401"_s);
                            }),
                 int(QDialog::Rejected));
        QCOMPARE(seen, kv::TFrm_Teklif::View);
        QCOMPARE(withEditor([&] { w.action(u"Teklif Düzenle"_s)->trigger(); },
                            [&](kv::TFrm_Teklif *e) { seen = e->mode(); }),
                 int(QDialog::Rejected));
        QCOMPARE(seen, kv::TFrm_Teklif::Edit);
        // A saved change is in the list on the same row and committed for everyone; a
        // change given up is not in the list.
        const auto editSubject = [&](const QString &subject, bool save) {
            return withEditor([&] { w.action(u"Teklif Düzenle"_s)->trigger(); },
                              [&](kv::TFrm_Teklif *e) {
                                  type(e, u"TEKLIFIN_KONUSU"_s, subject);
                                  save ? e->kaydet() : e->vazgec();
                              });
        };
        QCOMPARE(editSubject(u"Kaydedilen konu"_s, true), int(QDialog::Accepted));
        // No new locate() before this: the list was read again after the save and must have come
        // back to the row the user was on.
        QCOMPARE(list->value(u"EVRAK_NO"_s).toString(), u"T-401"_s);
        QCOMPARE(list->value(u"TEKLIFIN_KONUSU"_s).toString(), u"Kaydedilen konu"_s);
        QCOMPARE(s.committed(u"SELECT TEKLIFIN_KONUSU FROM TEKLIF WHERE EVRAK_NO = 'T-401'"_s).toString(),
                 u"Kaydedilen konu"_s);
        QCOMPARE(editSubject(u"Vazgeçilen konu"_s, false), int(QDialog::Rejected));
        // The subject given up differs from the one saved before, so an unsaved value leaking into
        // the list would be seen.
        QCOMPARE(list->value(u"TEKLIFIN_KONUSU"_s).toString(), u"Kaydedilen konu"_s);
        w.close();
    }

    void lineGridsKeepTheLineOrder_data()
    {
        QTest::addColumn<QString>("grid");
        for (const char *g : {"Teklif İçeriği", "Maliyet", "İşçilik"})
            QTest::newRow(g) << QString::fromUtf8(g);
    }
    // The line grids show the lines in their order and offer no sorting or filtering:
    // a caption click sorts nothing, there is no filter row to go up into.
    void lineGridsKeepTheLineOrder()
    {
        QFETCH(QString, grid);
        Session s;
        editExisting([&](kv::TFrm_Teklif *e) {
            // The names are in neither rising nor falling order: sorted they would be Ahşap, Boya,
            // Cam or the reverse. A sort in either direction would therefore show.
            addLines(e, {u"Cam"_s, u"Ahşap"_s, u"Boya"_s});
            kv::ui::DataGrid *g = lineGrid(e, grid);
            showTab(e, g);
            // Goes through the proxy's own order and maps each row back to its source row, because
            // cellText() counts source rows. Reading the source directly would miss a sorted
            // display.
            const auto names = [g] {
                QStringList out;
                for (int r = 0; r < g->proxyModel()->rowCount(); ++r)
                    out << g->cellText(g->proxyModel()->sourceRow(r), u"STOK_ADI"_s);
                return out;
            };
            // The product name may be in another view than the middle columns, so the view is
            // taken from the cell itself. Its header is the one that has to be clicked.
            QTableView *v = kvtest::gridCell(g, 0, u"STOK_ADI"_s).first;
            auto *h = qobject_cast<kv::ui::FilterHeader *>(v->horizontalHeader());
            QVERIFY(h);
            const int adi = g->proxyModel()->columnOf(u"STOK_ADI"_s);
            for (int click = 0; click < 2; ++click)
                QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(adi) + 10, 5));
            QCOMPARE(names(), (QStringList{u"Cam"_s, u"Ahşap"_s, u"Boya"_s}));
            // A filter row would make the header higher than its captions. With none, Up on the
            // first line has nowhere to go, and the focus and the current cell stay.
            QCOMPARE(h->height(), h->captionHeight()); // captions only
            clickCell(g, 0, u"STOK_ADI"_s);
            key(Qt::Key_Up);
            QCOMPARE(QApplication::focusWidget(), v);
            QCOMPARE(currentCell(g), std::pair(u"STOK_ADI"_s, 0));
        });
    }

    void enterWalksTheEditableCells_data()
    {
        // A row gives the grid, the cell to start from, the text to type (empty for none), and the
        // cell and line where Enter must land.
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("toRow");
        const QString sales = u"Teklif İçeriği"_s;
        // For this row: 3 is typed into the quantity, Enter posts it and goes to the unit on the
        // same line. The rows below each cross some obstacle, such as a computed or hidden column
        // or the end of a line.
        QTest::newRow("typed, handed over, next") << sales << u"MIKTAR"_s << u"3"_s << u"BIRIM"_s << 0;
        QTest::newRow("left band into the middle") << sales << u"STOK_ADI"_s << QString() << u"MIKTAR"_s << 0;
        QTest::newRow("over the amount") << sales << u"BIRIM_FIYAT"_s << u"100"_s << u"KDV_ORANI"_s << 0;
        QTest::newRow("over the discount share") << sales << u"ISK_3"_s << QString() << u"KAR_ORANI"_s << 0;
        QTest::newRow("over VAT base and line total") << sales << u"KAR_ORANI"_s << QString() << u"PARA_BIRIMI"_s << 0;
        QTest::newRow("over hidden custom columns") << sales << u"KUR"_s << QString() << u"BIRIM_AGIRLIK"_s << 0;
        QTest::newRow("last one: the next line's first")
            << sales << u"SATIR_ISK"_s << QString() << u"STOK_KODU"_s << 1;
        // The data tag decides the starting line: the test starts on the second line when the tag
        // begins with "last line". "last one: ..." does not match and starts on the first.
        // Renaming this row would change what it tests.
        QTest::newRow("last line's last stays") << sales << u"SATIR_ISK"_s << QString() << u"SATIR_ISK"_s << 1;
        QTest::newRow("cost: over the cost amount")
            << u"Maliyet"_s << u"MALIYET_FIYAT"_s << u"60"_s << u"MALIYET_ISK_ORAN"_s << 0;
        // The discount rate is the last cell of the cost grid that takes input, so Enter goes on
        // to the product code of the next line.
        QTest::newRow("cost: over the net price")
            << u"Maliyet"_s << u"MALIYET_ISK_ORAN"_s << QString() << u"STOK_KODU"_s << 1;
        QTest::newRow("labour: over the amount")
            << u"İşçilik"_s << u"ISCILIK_BIRIM_FIYAT"_s << u"15"_s << u"STOK_KODU"_s << 1;
    }
    // Enter hands a typed value over and moves to the next cell that takes input,
    // after a line's last one to the next line's first.
    void enterWalksTheEditableCells()
    {
        QFETCH(QString, grid);
        QFETCH(QString, from);
        QFETCH(QString, typed);
        QFETCH(QString, to);
        QFETCH(int, toRow);
        Session s;
        editExisting([&](kv::TFrm_Teklif *e) {
            addLines(e, {u"Birinci"_s, u"İkinci"_s});
            kv::ui::DataGrid *g = lineGrid(e, grid);
            showTab(e, g);
            const int row = QByteArray(QTest::currentDataTag()).startsWith("last line") ? 1 : 0;
            clickCell(g, row, from);
            QCOMPARE(currentCell(g), std::pair(from, row));
            typeKeys(typed);
            key(Qt::Key_Return);
            QCOMPARE(currentCell(g), std::pair(to, toRow));
            QVERIFY(g->isAncestorOf(QApplication::focusWidget())); // no editor left open elsewhere
            // Enter moves on but does not open an editor in the new cell; the focus belongs to the
            // grid, not to a line edit.
            QVERIFY(!qobject_cast<QLineEdit *>(QApplication::focusWidget()));
            if (!typed.isEmpty()) {
                // The rows that type something start on the first line, so the value is looked for
                // under "Birinci". The typed texts are whole numbers and read the same with any
                // decimal sign.
                QCOMPARE(own(u"SELECT %1 FROM TEKLIF_SATIR WHERE STOK_ADI = 'Birinci'"_s.arg(from)).toDouble(),
                         typed.toDouble());
                QVERIFY(!dm()->Tbl_Teklif_Satir->isEditing()); // posted
            }
        });
    }

    void computedCellsTakeNoFocus_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("clicked");
        // The place of the click as a share of the cell's width: 0.25 is in the left half, 0.75 in
        // the right. It decides the nearest neighbour when there is an input cell on both sides.
        QTest::addColumn<double>("where"); // across the cell
        QTest::addColumn<QString>("lands");
        QTest::addColumn<QString>("rightFrom"); // Right from this cell, left of the clicked one,
        QTest::addColumn<QString>("rightTo");   // lands here
        const QString sales = u"Teklif İçeriği"_s;
        QTest::newRow("amount, left half")
            << sales << u"TUTAR"_s << 0.25 << u"BIRIM_FIYAT"_s << u"BIRIM_FIYAT"_s << u"KDV_ORANI"_s;
        QTest::newRow("amount, right half")
            << sales << u"TUTAR"_s << 0.75 << u"KDV_ORANI"_s << u"BIRIM_FIYAT"_s << u"KDV_ORANI"_s;
        QTest::newRow("document discount share")
            << sales << u"ISK_4"_s << 0.25 << u"ISK_3"_s << u"ISK_3"_s << u"KAR_ORANI"_s;
        // The VAT base and the line total stand side by side and are both computed. A click in the
        // right half of the VAT base is still closer to the profit rate on its left than to the
        // currency beyond the line total.
        QTest::newRow("VAT base: nearest is the profit rate")
            << sales << u"KDV_MATRAH"_s << 0.75 << u"KAR_ORANI"_s << u"KAR_ORANI"_s << u"PARA_BIRIMI"_s;
        QTest::newRow("line total: nearest is the currency")
            << sales << u"SATIR_TOPLAM"_s << 0.25 << u"PARA_BIRIMI"_s << u"KAR_ORANI"_s << u"PARA_BIRIMI"_s;
        QTest::newRow("total weight")
            << sales << u"TOPLAM_AGIRLIK"_s << 0.75 << u"NOTLAR"_s << u"BIRIM_AGIRLIK"_s << u"NOTLAR"_s;
        QTest::newRow("total profit")
            << sales << u"TOPLAM_KAR"_s << 0.25 << u"BIRIM_KAR"_s << u"BIRIM_KAR"_s << u"SATIR_ISK"_s;
        // To the right of this column there is nothing that takes input, so the click lands on its
        // left, and Right from the line discount stays where it is.
        QTest::newRow("discount total, the last column")
            << sales << u"ISK_TUTAR"_s << 0.75 << u"SATIR_ISK"_s << u"SATIR_ISK"_s << u"SATIR_ISK"_s;
        QTest::newRow("cost amount") << u"Maliyet"_s << u"MALIYET_TUTAR"_s << 0.75 << u"MALIYET_ISK_ORAN"_s
                                     << u"MALIYET_FIYAT"_s << u"MALIYET_ISK_ORAN"_s;
        QTest::newRow("net price") << u"Maliyet"_s << u"MALIYET_NET_FIYAT"_s << 0.75 << u"MALIYET_ISK_ORAN"_s
                                   << u"MALIYET_ISK_ORAN"_s << u"MALIYET_ISK_ORAN"_s;
        QTest::newRow("labour amount") << u"İşçilik"_s << u"ISCILIK_TUTAR"_s << 0.75 << u"ISCILIK_BIRIM_FIYAT"_s
                                       << u"ISCILIK_BIRIM_FIYAT"_s << u"ISCILIK_BIRIM_FIYAT"_s;
    }
    // A click on a value the database computes puts the cursor on the nearest cell that
    // takes input, on the clicked line; the arrow keys pass over such cells.
    void computedCellsTakeNoFocus()
    {
        QFETCH(QString, grid);
        QFETCH(QString, clicked);
        QFETCH(double, where);
        QFETCH(QString, lands);
        QFETCH(QString, rightFrom);
        QFETCH(QString, rightTo);
        Session s;
        editExisting([&](kv::TFrm_Teklif *e) {
            addLines(e, {u"Birinci"_s, u"İkinci"_s});
            kv::ui::DataGrid *g = lineGrid(e, grid);
            showTab(e, g);
            // Starts on the first line, so that arriving on the second shows the click has changed
            // the line, even though the clicked cell itself takes no focus.
            clickCell(g, 0, u"STOK_ADI"_s);
            clickCell(g, 1, clicked, where);
            QCOMPARE(currentCell(g), std::pair(lands, 1));
            // The dataset has to follow the grid; otherwise commands such as copy or delete would
            // act on the first line while the second one is marked.
            QCOMPARE(dm()->Tbl_Teklif_Satir->currentRow(), 1);
            clickCell(g, 1, rightFrom);
            key(Qt::Key_Right);
            QCOMPARE(currentCell(g), std::pair(rightTo, 1));
        });
    }

    // Cells with their own editors: the line's currency from a list of codes and names,
    // a pop-up for the notes, Delete for the profit rate.
    void currencyCellListsTheCurrencies()
    {
        Session s;
        editExisting([&](kv::TFrm_Teklif *e) {
            addLines(e, {u"Birinci"_s});
            kv::ui::DataGrid *g = e->salesGrid();
            // Opens the cell's editor, which then has the focus; that is how the test gets hold of
            // the list without knowing where the grid keeps it.
            doubleClickCell(g, 0, u"PARA_BIRIMI"_s);
            auto *combo = qobject_cast<QComboBox *>(QApplication::focusWidget());
            QVERIFY(combo);
            QCOMPARE(combo->currentText(), u"TL"_s); // the settings' currency of a new line
            const QAbstractItemModel *list = combo->model();
            QCOMPARE(list->rowCount(), 5);
            // The second column holds the name, the first the code. Text is searched in the first,
            // and what is stored below is the code.
            QCOMPARE(list->columnCount(), 2);
            const int usd = combo->findText(u"USD"_s);
            QCOMPARE(list->index(usd, 1).data().toString(), u"ABD Doları"_s);
            combo->showPopup();
            QAbstractItemView *popup = combo->view();
            QTRY_VERIFY(popup->isVisible());
            const QRect item = popup->visualRect(list->index(usd, 0));
            // Clicks the opened list as the user does, which makes QComboBox report a choice. The
            // choice must be posted without Enter or Tab, as the next line reads it from the
            // database.
            QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, item.center());
            QCOMPARE(own(u"SELECT PARA_BIRIMI FROM TEKLIF_SATIR"_s).toString(), u"USD"_s);
            QCOMPARE(own(u"SELECT KUR FROM TEKLIF_SATIR"_s).toDouble(), 40.0); // the database looked it up
            QVERIFY(!qobject_cast<QComboBox *>(QApplication::focusWidget())); // closed by the choice
            QCOMPARE(g->cellText(0, u"PARA_BIRIMI"_s), u"USD"_s);
        });
    }

    void notesOpenInALargerEditor_data()
    {
        // The key that ends the editing and whether the text is then kept. Enter alone is no
        // ending here, since it starts a new line in the notes.
        QTest::addColumn<int>("endKey");
        QTest::addColumn<bool>("kept");
        QTest::newRow("Ctrl+Enter keeps") << int(Qt::Key_Return) << true;
        QTest::newRow("Escape drops") << int(Qt::Key_Escape) << false;
    }
    void notesOpenInALargerEditor()
    {
        QFETCH(int, endKey);
        QFETCH(bool, kept);
        Session s;
        editExisting([&](kv::TFrm_Teklif *e) {
            addLines(e, {u"Birinci"_s});
            kv::ui::DataGrid *g = e->salesGrid();
            doubleClickCell(g, 0, u"NOTLAR"_s);
            auto *memo = qobject_cast<QPlainTextEdit *>(QApplication::focusWidget());
            QVERIFY(memo);
            auto [v, cell] = kvtest::gridCell(g, 0, u"NOTLAR"_s);
            // The memo and the cell have different parents, so both are converted to the window's
            // coordinates before they are compared. The editor must be 300 high, no narrower than
            // the cell, and lie over the cell it belongs to.
            const QRect shown(memo->mapTo(e, QPoint()), memo->size());
            QCOMPARE(shown.height(), 300);
            QVERIFY(shown.width() >= cell.width());
            QVERIFY(shown.contains(v->viewport()->mapTo(e, cell.center())));
            typeKeys(u"Montaj dahil"_s);
            key(Qt::Key_Return); // a new line, the editor stays
            typeKeys(u"Teslim 3 gun"_s);
            QCOMPARE(QApplication::focusWidget(), memo);
            // Enter goes with Ctrl, Escape without a modifier. The same key without Ctrl has just
            // made a line break.
            key(endKey, endKey == Qt::Key_Return ? Qt::ControlModifier : Qt::NoModifier);
            QTRY_VERIFY(!memo->isVisible());
            const QVariant stored = own(u"SELECT CAST(NOTLAR AS VARCHAR(200)) FROM TEKLIF_SATIR"_s);
            if (kept) {
                QCOMPARE(stored.toString(), u"Montaj dahil\nTeslim 3 gun"_s);
                // The stored text has the line break, while the grid's cell shows a blank in its
                // place so that the notes fit on one line.
                QCOMPARE(g->cellText(0, u"NOTLAR"_s), u"Montaj dahil Teslim 3 gun"_s);
            } else {
                // Escape drops both typed lines; the notes were empty before and are NULL again,
                // not an empty text.
                QVERIFY(stored.isNull());
            }
        });
    }

    // Delete empties the profit rate; the unit price is the product price again.
    // Other cells keep their value.
    void deleteEmptiesTheProfitRate()
    {
        Session s;
        editExisting([&](kv::TFrm_Teklif *e) {
            addProduct(e, 201);
            kv::ui::DataGrid *g = e->salesGrid();
            const auto line = [](const QString &f) { return own(u"SELECT %1 FROM TEKLIF_SATIR"_s.arg(f)); };
            // The product costs 100 USD: × 40 / 50 makes 80 EUR, before a profit rate is set. With
            // 25 % on top it is 80 × 1.25 = 100.
            QCOMPARE(line(u"BIRIM_FIYAT"_s).toDouble(), 80.0); // 100 USD in EUR
            clickCell(g, 0, u"KAR_ORANI"_s);
            typeKeys(u"25"_s);
            key(Qt::Key_Tab);
            QCOMPARE(line(u"BIRIM_FIYAT"_s).toDouble(), 100.0);
            clickCell(g, 0, u"KAR_ORANI"_s);
            key(Qt::Key_Delete);
            // Emptied means NULL, not 0, and the cell shows nothing. Both the price and the end of
            // the edit are checked without another key: Delete posts the change at once.
            QVERIFY(line(u"KAR_ORANI"_s).isNull());
            QCOMPARE(line(u"BIRIM_FIYAT"_s).toDouble(), 80.0);
            QCOMPARE(g->cellText(0, u"KAR_ORANI"_s), QString());
            QVERIFY(!dm()->Tbl_Teklif_Satir->isEditing());
            clickCell(g, 0, u"MIKTAR"_s);
            key(Qt::Key_Delete);
            // Delete on the quantity leaves the 1 the line was created with. Only one line exists,
            // so the query needs no condition.
            QCOMPARE(line(u"MIKTAR"_s).toDouble(), 1.0);
        });
    }

    void productCellButtonOpensTheSelector_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("field");
        // Three grids with two product columns each make six rows; the tag joins both names, so a
        // failure tells which cell it was.
        for (const char *g : {"Teklif İçeriği", "Maliyet", "İşçilik"})
            for (const char *f : {"STOK_KODU", "STOK_ADI"})
                QTest::newRow(qPrintable(QString::fromUtf8(g) + u' ' + QString::fromLatin1(f)))
                    << QString::fromUtf8(g) << QString::fromLatin1(f);
    }
    // The "…" of the focused product cell is there without editing the cell first; a
    // click on it opens the product selector. The same spot of another line only
    // moves there.
    void productCellButtonOpensTheSelector()
    {
        QFETCH(QString, grid);
        QFETCH(QString, field);
        Session s;
        editExisting([&](kv::TFrm_Teklif *e) {
            int selectors = 0;
            // Counts the product selectors and answers 0, so nothing is picked and the line has to
            // stay as it is. Another dialog is not counted.
            kvtest::s_other = [&](QDialog *d) -> int {
                selectors += qobject_cast<kv::TFrm_Stok_Sec *>(d) ? 1 : 0;
                return 0;
            };
            addLines(e, {u"Birinci"_s, u"İkinci"_s});
            kv::ui::DataGrid *g = lineGrid(e, grid);
            showTab(e, g);
            // The button is aimed at by its place, 5 pixels inside the right edge of the cell at
            // half its height, because the test has no widget to ask for.
            const auto buttonSpot = [&](int row) {
                auto [v, r] = kvtest::gridCell(g, row, field);
                return std::pair(v, QPoint(r.right() - 5, r.center().y()));
            };
            clickCell(g, 0, field);
            QVERIFY(!qobject_cast<QLineEdit *>(QApplication::focusWidget())); // not editing
            auto [other, otherSpot] = buttonSpot(1);
            QTest::mouseClick(other->viewport(), Qt::LeftButton, {}, otherSpot);
            QCOMPARE(currentCell(g), std::pair(field, 1));
            // The selector opens with a delay after the click, as the wait further down shows.
            // Without this pause a selector opened by mistake would come too late to be counted.
            QTest::qWait(20);
            QCOMPARE(selectors, 0);
            auto [v, spot] = buttonSpot(1);
            // The same spot as before, but now its line is the focused one, so this second click
            // counts as a click on the button.
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, spot);
            QTRY_COMPARE(selectors, 1);
            QCOMPARE(dm()->Tbl_Teklif_Satir->rowCount(), 2); // the focused line is left as it was
        });
    }

    // The header's currency list shows each currency's code and name and stores the code.
    void headerCurrencyListsCodeAndName()
    {
        Session s;
        editExisting([&](kv::TFrm_Teklif *e) {
            auto *combo = qobject_cast<QComboBox *>(e->field(u"PARA_BIRIMI"_s));
            QVERIFY(combo);
            QCOMPARE(combo->currentText(), u"EUR"_s);
            const QAbstractItemModel *list = combo->model();
            QStringList rows;
            // Code and name are joined to compare the rows in one go. The order is checked too,
            // and it is not alphabetical; the next test picks its currencies by their position in
            // this list.
            for (int r = 0; r < list->rowCount(); ++r)
                rows << list->index(r, 0).data().toString() + u'|' + list->index(r, 1).data().toString();
            QCOMPARE(rows, (QStringList{u"TL|Türk Lirası"_s, u"USD|ABD Doları"_s, u"EUR|Euro"_s,
                                        u"GBP|İngiliz Sterlini"_s, u"CHF|İsviçre Frangı"_s}));
            combo->showPopup();
            QAbstractItemView *popup = combo->view();
            QTRY_VERIFY(popup->isVisible());
            QVERIFY(popup->visualRect(list->index(1, 1)).isValid()); // the names are shown, not only held
            // The click is on the name in the second column, but what goes into the header is the
            // code of that row.
            QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(list->index(1, 1)).center());
            QCOMPARE(own(u"SELECT PARA_BIRIMI FROM TEKLIF WHERE ID = 401"_s).toString(), u"USD"_s);
            QCOMPARE(combo->currentText(), u"USD"_s);
        });
    }

    // A currency without a known rate: the lines are not converted 1:1, the header goes back.
    void currencyWithoutARateConvertsNothing()
    {
        Session s;
        editExisting([&](kv::TFrm_Teklif *e) {
            e->bosSatirEkle();
            // The line is given a product price of 100 TL directly in the database. With the
            // header in EUR at 50 its unit price becomes 100 / 50 = 2.
            const QString setPrice = u"UPDATE TEKLIF_SATIR SET PARA_BIRIMI = 'TL', STOK_FIYAT = 100 WHERE TEKLIF_ID = 401"_s;
            kv::Frm_DataModule->Tbl_Tmp->setSql(setPrice);
            kv::Frm_DataModule->Tbl_Tmp->execute();
            // The statement went past the lines' dataset, so it has to read them again before the
            // editor works with them.
            kv::Frm_DataModule->Tbl_Teklif_Satir->requery();
            const QVariant before = own(u"SELECT BIRIM_FIYAT FROM TEKLIF_SATIR WHERE TEKLIF_ID = 401"_s);
            QVERIFY(qAbs(before.toDouble() - 2.0) < 1e-9); // 100 TL at 50
            auto *combo = qobject_cast<QComboBox *>(e->field(u"PARA_BIRIMI"_s));
            QVERIFY(combo);
            const QAbstractItemModel *list = combo->model();
            combo->showPopup();
            QAbstractItemView *popup = combo->view();
            QTRY_VERIFY(popup->isVisible());
            // Row 3 of the list is GBP. The choice is refused as a whole: header currency, rate,
            // the text in the list and the line's price must all be as before.
            QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(list->index(3, 0)).center());
            QVERIFY(s.dialogs.last());
            QVERIFY2(s.dialogs.last()->text.startsWith(u"GBP kuru bilinmiyor."_s), qPrintable(s.dialogs.last()->text));
            QCOMPARE(own(u"SELECT PARA_BIRIMI FROM TEKLIF WHERE ID = 401"_s).toString(), u"EUR"_s);
            QCOMPARE(own(u"SELECT UYGULANAN_KUR FROM TEKLIF WHERE ID = 401"_s).toDouble(), 50.0);
            QCOMPARE(combo->currentText(), u"EUR"_s);
            QCOMPARE(own(u"SELECT BIRIM_FIYAT FROM TEKLIF_SATIR WHERE TEKLIF_ID = 401"_s), before);
            // USD has a rate: taken, and the line converted through TL.
            combo->showPopup();
            QTRY_VERIFY(popup->isVisible());
            // Row 1 is USD at 40: 100 TL / 40 = 2.5. Starting from the TL price and not from the
            // converted one keeps the earlier refusal from leaving a trace in the result.
            QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(list->index(1, 0)).center());
            QCOMPARE(own(u"SELECT UYGULANAN_KUR FROM TEKLIF WHERE ID = 401"_s).toDouble(), 40.0);
            QVERIFY(qAbs(own(u"SELECT BIRIM_FIYAT FROM TEKLIF_SATIR WHERE TEKLIF_ID = 401"_s).toDouble() - 2.5) < 1e-9);
            e->vazgec();
        });
    }

    void emptyNumbersStayEmpty_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("Teklif Olasılık %") << u"GERCEKLESME_OLASILIK"_s;
        QTest::newRow("Geçerlilik Süresi") << u"GECERLILIK_SURESI"_s;
    }
    // Probability and validity days may be left empty: shown blank, not 0; Delete
    // empties them again; 0 is a value of its own.
    void emptyNumbersStayEmpty()
    {
        QFETCH(QString, field);
        Session s;
        editExisting([&](kv::TFrm_Teklif *e) {
            // The two fields may lie on different tabs. The field's parent is handed over, and its
            // tab is brought to the front so that the field can take the focus and the keys.
            showTab(e, e->field(field)->parentWidget());
            auto *spin = qobject_cast<QSpinBox *>(e->field(field));
            QVERIFY(spin);
            // Asks the database at each call, so the value is seen after each step; Tab or Delete
            // must have posted it by then.
            const auto stored = [&] { return own(u"SELECT %1 FROM TEKLIF WHERE ID = 401"_s.arg(field)); };
            QVERIFY(stored().isNull());
            // A QSpinBox always has a number, so an empty field has to be shown by other means.
            // The text is checked, not value(), which could not tell empty from 0.
            QCOMPARE(spin->text().trimmed(), QString());
            spin->setFocus();
            QTest::keyClicks(spin, u"40"_s);
            key(Qt::Key_Tab);
            QCOMPARE(stored().toInt(), 40);
            spin->setFocus();
            key(Qt::Key_Delete);
            QVERIFY(stored().isNull());
            QCOMPARE(spin->text().trimmed(), QString());
            spin->setFocus();
            QTest::keyClicks(spin, u"0"_s);
            key(Qt::Key_Tab);
            QCOMPARE(stored().toInt(), 0);
            // Needed next to the comparison before it: a NULL converted to int is 0 as well, so
            // that one would pass for an empty field too.
            QVERIFY(!stored().isNull());
            QCOMPARE(spin->text(), u"0"_s);
        });
    }

    // Settings' custom columns are shown under their captions; others stay hidden.
    void customColumnsFollowTheSettings()
    {
        Session s;
        {
            // The settings are changed before the editor opens, since the columns are set up from
            // them. The two columns differ in the spelling of the flag: 'True' for the second,
            // 'true' for the third.
            fb::Statement st(dm()->IBDatabase, dm()->IBTransaction,
                             u"UPDATE TANIMLAR SET OZEL_ALAN_VISIBLE_2 = 'True', OZEL_ALAN_LABEL_2 = 'Renk', "
                             "OZEL_ALAN_VISIBLE_3 = 'true', OZEL_ALAN_LABEL_3 = 'Boy'"_s);
            st.execute();
            // Saves the settings but keeps the transaction going, so the data module can carry on
            // with it. The block ends right after, so the statement is gone before the editor
            // opens.
            dm()->IBTransaction.commitRetaining();
        }
        editExisting([&](kv::TFrm_Teklif *e) {
            QVERIFY(e->salesGrid()->isColumnVisible(u"OZEL_ALAN_2"_s));
            QCOMPARE(e->salesGrid()->columnCaption(u"OZEL_ALAN_2"_s), u"Renk"_s);
            QVERIFY(!e->salesGrid()->isColumnVisible(u"OZEL_ALAN_3"_s)); // only exactly "True"
            QVERIFY(!e->salesGrid()->isColumnVisible(u"OZEL_ALAN_1"_s));
        });
    }
};

// Makes the QApplication that the widgets need and runs the private slots. The class is declared
// in a .cpp file, so the moc output must be included after it.
QTEST_MAIN(TestTeklif)
#include "test_teklif.moc"
