// The calls on a real company database: the list's presets and queries, the call editor
// in a transaction of its own with its products, meeting kinds and appointments, one
// number series with quotations, two users on one call through the server, and the
// list's print with each call's products.

#include "FollowUpSession.h"
#include "PrintCapture.h"
#include "QuotationSession.h"

#include "app/Ana_Form.h"
#include "documents/TeklifKomutlari.h"
#include "documents/Teklif_Formu.h"
#include "documents/TypeList.h"
#include "fb/Transaction.h"
#include "followup/Cagri.h"
#include "followup/Cagri_Liste.h"
#include "followup/Gorev.h"
#include "followup/Randevu.h"
#include "masterdata/stok_paket.h"
#include "masterdata/stok_sec.h"
#include "ui/DataGrid.h"
#include "ui/FieldBinder.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>

using namespace Qt::StringLiterals;
using kvtest::FollowUpSession;

namespace {

kv::TFrm_DataModule *dm() { return kv::Frm_DataModule; }

// C-1 today for Işık Elektrik (with 4 Kablo), C-2 today for Ayşe'nin Bahçesi (with 2 Priz),
// C-3 yesterday for Işık Elektrik, to be called back today, C-4 today for Işık Elektrik,
// to be called back tomorrow, C-5 two days ago for Ayşe'nin Bahçesi.
QStringList callData()
{
    const auto d = &FollowUpSession::day;
    QStringList sql;
    const QList<std::tuple<int, int, int, QString, QString>> calls = {
        {501, 1, 0, u"C-1"_s, u"NULL"_s},   {502, 2, 0, u"C-2"_s, u"NULL"_s}, {503, 1, -1, u"C-3"_s, d(0)},
        {504, 1, 0, u"C-4"_s, d(1)},        {505, 2, -2, u"C-5"_s, u"NULL"_s}};
    for (const auto &[id, customer, day, subject, warning] : calls)
        sql << u"INSERT INTO CAGRI (ID, CARI_KART_ID, TARIH, SAAT, KONU, UYARI_TARIHI, ILGILI_PERSONEL, CAGRI_TURU) "
               "VALUES (%1, %2, %3, '09:30:00', '%4', %5, 'Ayşe Demir', 'Gelen Çağrı')"_s.arg(id)
                   .arg(customer)
                   .arg(d(day), subject, warning);
    sql << u"INSERT INTO CAGRI_URUN (ID, CAGRI_ID, STOK_KART_ID, MIKTAR) VALUES (GEN_ID(GEN_CAGRI_URUN_ID, 1), 501, 201, 4)"_s
        << u"INSERT INTO CAGRI_URUN (ID, CAGRI_ID, STOK_KART_ID, MIKTAR) VALUES (GEN_ID(GEN_CAGRI_URUN_ID, 1), 502, 202, 2)"_s;
    return sql;
}

struct Session : FollowUpSession
{
    explicit Session(const QString &user = u"yonetici"_s) : FollowUpSession(user, callData()) {}
};

QStringList subjects()
{
    QStringList s = kvtest::column(dm()->Tbl_Cagri_Liste, u"KONU"_s);
    s.sort();
    return s;
}

void choose(QWidget *combo, const QVariant &data)
{
    auto *c = qobject_cast<QComboBox *>(combo);
    QVERIFY(c);
    const int i = c->findData(data);
    QVERIFY2(i >= 0, qPrintable(data.toString()));
    c->setCurrentIndex(i);
    Q_EMIT c->activated(i);
}

// The rows that a statement counts inside the call editor's own transaction.
int pending(const QString &sql)
{
    fb::Statement st(dm()->IBDatabase, dm()->Tr_Cagri, sql);
    st.open();
    return st.fetch() ? st.value(0).toInt() : -1;
}

// The product selector of a test: picks product with quantity; the package window: package.
std::function<int(QDialog *)> picker(int product, double quantity, int package = 0, double times = 1)
{
    return [=](QDialog *d) -> int {
        if (auto *sel = qobject_cast<kv::TFrm_Stok_Sec *>(d)) {
            sel->show();
            dm()->Tbl_Stok_Liste->locate(u"ID"_s, product);
            sel->quantityBox()->setValue(quantity);
            sel->urunSec();
            return 1;
        }
        if (auto *p = qobject_cast<kv::TFrm_Stok_Paket *>(d)) {
            p->show();
            dm()->Tbl_Stok_Paket->locate(u"ID"_s, package);
            p->quantityBox()->setValue(times);
            p->sec();
            return p->result();
        }
        return 0;
    };
}

// The toolbar's "Takip İşlemleri" item.
QAction *toolbarItem(kv::TFrm_Ana_Form &w, const QString &item)
{
    for (QAction *a : w.findChildren<QAction *>())
        if (auto *menu = qobject_cast<QMenu *>(a->parent());
            menu && menu->title() == u"Takip İşlemleri"_s && a->text() == item)
            return a;
    return nullptr;
}

} // namespace

class TestCagri : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { kvtest::createProgram(this); }

    // Opened from the toolbar the list holds today's calls; for a customer, that customer's
    // calls of today; in the warnings window, the calls to call back today, whatever their date.
    void presets_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("toolbar") << 1 << QStringList{u"C-1"_s, u"C-2"_s, u"C-4"_s};
        QTest::newRow("customer") << 2 << QStringList{u"C-1"_s, u"C-4"_s};
        QTest::newRow("warnings") << 3 << QStringList{u"C-3"_s};
    }
    void presets()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, expected);
        Session s;
        s.customerPageOn(1);
        kv::TFrm_Cagri_Liste list(mode);
        QCOMPARE(subjects(), expected);
        QCOMPARE(list.closeButton()->isVisibleTo(&list), mode != kv::ListInWarnings);
        const QVariant range = list.query(u"TARIH"_s);
        QCOMPARE(range, mode == 3 ? QVariant(QVariantList{QVariant(), QVariant()})
                                  : QVariant(QVariantList{s.today(), s.today()}));
        QCOMPARE(list.query(u"UYARI_TARIHI"_s), mode == 3 ? QVariant(s.today()) : QVariant());
        QCOMPARE(list.query(u"UNVANI"_s).toString(), mode == 2 ? u"Işık Elektrik"_s : QString());
    }

    // The main window's two "Takip İşlemleri" menus open the list: the toolbar's for today,
    // the customer page's for the customer its grid shows, a name with an apostrophe too.
    void mainWindowOpensTheList()
    {
        Session s;
        kv::TFrm_Ana_Form w;
        w.show();
        QStringList shown;
        const auto script = [&](kv::TFrm_Cagri_Liste *l) {
            shown = subjects();
            QCOMPARE(l->mode(), shown.size() == 3 ? 1 : 2);
        };
        QAction *toolbar = toolbarItem(w, u"Görüşmeler"_s);
        QVERIFY(toolbar);
        QCOMPARE(kvtest::withWindow<kv::TFrm_Cagri_Liste>([&] { toolbar->trigger(); }, script), int(QDialog::Rejected));
        QCOMPARE(shown, (QStringList{u"C-1"_s, u"C-2"_s, u"C-4"_s}));

        w.showPage(kv::TFrm_Ana_Form::PageCari);
        kv::ui::DataGrid *customers = w.grid(kv::TFrm_Ana_Form::PageCari);
        customers->setFilterText(u"UNVANI"_s, u"Bahçe"_s);
        customers->applyFiltersNow();
        QCOMPARE(customers->rowCount(), 1);
        QAction *item = w.action(u"Müşteri Takip İşlemleri/Görüşmeler"_s);
        QVERIFY(item);
        kvtest::withWindow<kv::TFrm_Cagri_Liste>([&] { item->trigger(); }, script);
        QCOMPARE(shown, QStringList{u"C-2"_s});

        // No customer shown: nothing opens, and the user is told why.
        customers->setFilterText(u"UNVANI"_s, u"Böyle biri yok"_s);
        customers->applyFiltersNow();
        QCOMPARE(kvtest::withWindow<kv::TFrm_Cagri_Liste>([&] { item->trigger(); }, script), -2);
        QVERIFY(s.said(u"Bilgi"_s, u"Kayıt bulunumadı !"_s, kv::ui::Icon::Information));
    }

    // Every filled field is one condition with its value bound: a date range needs both
    // ends, and a customer's name with an apostrophe (or SQL in it) is just a name.
    void queries_data()
    {
        QTest::addColumn<QVariant>("from");
        QTest::addColumn<QVariant>("to");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QVariant>("warning");
        QTest::addColumn<QStringList>("expected");
        const QDate t = FollowUpSession::today();
        const QStringList all = {u"C-1"_s, u"C-2"_s, u"C-3"_s, u"C-4"_s, u"C-5"_s};
        QTest::newRow("nothing") << QVariant() << QVariant() << QString() << QVariant() << all;
        QTest::newRow("only the start") << QVariant(t) << QVariant() << QString() << QVariant() << all;
        QTest::newRow("only the end") << QVariant() << QVariant(t.addDays(-5)) << QString() << QVariant() << all;
        QTest::newRow("both ends, included") << QVariant(t.addDays(-1)) << QVariant(t) << QString() << QVariant()
                                             << QStringList{u"C-1"_s, u"C-2"_s, u"C-3"_s, u"C-4"_s};
        QTest::newRow("apostrophe") << QVariant() << QVariant() << u"Ayşe'nin Bahçesi"_s << QVariant()
                                    << QStringList{u"C-2"_s, u"C-5"_s};
        QTest::newRow("apostrophe, today") << QVariant(t) << QVariant(t) << u"Ayşe'nin Bahçesi"_s << QVariant()
                                           << QStringList{u"C-2"_s};
        QTest::newRow("text that looks like SQL") << QVariant() << QVariant() << u"x' OR '1'='1"_s << QVariant()
                                                  << QStringList{};
        QTest::newRow("warning date") << QVariant() << QVariant() << QString() << QVariant(t.addDays(1))
                                      << QStringList{u"C-4"_s};
    }
    void queries()
    {
        QFETCH(QVariant, from);
        QFETCH(QVariant, to);
        QFETCH(QString, customer);
        QFETCH(QVariant, warning);
        QFETCH(QStringList, expected);
        Session s;
        kv::TFrm_Cagri_Liste list(kv::ListFromToolbar);
        list.setRange(u"TARIH"_s, from, to);
        list.setQuery(u"UNVANI"_s, customer);
        list.setQuery(u"UYARI_TARIHI"_s, warning);
        list.sorgula();
        QVERIFY2(s.dialogs.records.isEmpty(), qPrintable(s.dialogs.texts().join(u" / "_s)));
        QCOMPARE(subjects(), expected);
    }

    // The query panel offers each definitions table's texts in their order, read anew for
    // each list: a definition saved meanwhile is offered by the next list.
    void queryPanelOffersTheMeetingDefinitions()
    {
        Session s;
        const auto items = [](kv::TFrm_Cagri_Liste &list, const QString &key) {
            auto *c = list.findChild<QComboBox *>(key);
            QStringList out;
            for (int i = 0; c && i < c->count(); ++i)
                out << c->itemText(i);
            return out;
        };
        s.sql(u"INSERT INTO GORUSME_SEKLI (ID, ACIKLAMA) VALUES (0, 'Fuar')"_s);
        {
            kv::TFrm_Cagri_Liste list(kv::ListFromToolbar);
            QCOMPARE(items(list, u"GORUSME_SEKLI"_s),
                     (QStringList{QString(), u"Fuar"_s, u"Telefon"_s, u"Ziyaret"_s, u"E-Posta"_s}));
            QCOMPARE(items(list, u"GORUSME_DUZEYI"_s).mid(0, 3),
                     (QStringList{QString(), u"Ön Görüşme"_s, u"Teklif Aşaması"_s}));
            QVERIFY(!items(list, u"GORUSME_DUZEYI"_s).contains(u"Fuar"_s));
        }
        s.sql(u"INSERT INTO GORUSME_DUZEYI (ID, ACIKLAMA) VALUES (999, 'Sözleşme')"_s);
        kv::TFrm_Cagri_Liste list(kv::ListFromToolbar);
        QCOMPARE(items(list, u"GORUSME_DUZEYI"_s).constLast(), u"Sözleşme"_s);
        QVERIFY(!items(list, u"GORUSME_SEKLI"_s).contains(u"Sözleşme"_s));
    }

    // A new call with products from "Satır Ekle", "Listeden Ekle" and "Stok Paket Ekle":
    // "Kaydet" stores the call and every row, the product rows filled by the database;
    // "Vazgeç" leaves no call and no product row behind, not even uncommitted.
    void newCallWithProducts_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("Kaydet") << true;
        QTest::newRow("Vazgeç") << false;
    }
    void newCallWithProducts()
    {
        QFETCH(bool, save);
        Session s;
        const int calls = s.count(u"CAGRI"_s);
        const int products = s.count(u"CAGRI_URUN"_s);
        kv::TFrm_Cagri_Liste list(kv::ListFromToolbar);
        QVariant id;
        QStringList rows;
        const int r = kvtest::withWindow<kv::TFrm_Cagri>(
            [&] { list.ekle(); },
            [&](kv::TFrm_Cagri *e) {
                kv::Dataset *call = dm()->Tbl_Cagri;
                id = call->value(u"ID"_s);
                QCOMPARE(call->value(u"TARIH"_s).toDate(), s.today());
                QCOMPARE(call->value(u"SAAT"_s).toTime(), QTime(10, 15, 30));
                QCOMPARE(call->value(u"ILGILI_PERSONEL"_s).toString(), u"Sistem Yöneticisi"_s);
                QCOMPARE(e->stampText(u"EKLEYEN"_s), u"Sistem Yöneticisi"_s);
                QCOMPARE(e->stampText(u"EKLEYEN_TARIH"_s), u"12.06.2030"_s);
                e->satirEkle();
                // The cursor waits in the new row's name cell.
                auto *cell = e->productGrid()->view(kv::ui::GridBand::Left)->viewport()->findChild<QLineEdit *>();
                QVERIFY(cell);
                cell->setText(u"Elle yazılan"_s);
                QTest::keyClick(cell, Qt::Key_Return);
                QTRY_COMPARE(dm()->Tbl_Cagri_Urun->value(u"STOK_ADI"_s).toString(), u"Elle yazılan"_s);
                e->listedenEkle();
                e->stokPaketEkle();
                rows = kvtest::column(dm()->Tbl_Cagri_Urun, u"STOK_ADI"_s);
                QCOMPARE(kvtest::column(dm()->Tbl_Cagri_Urun, u"MIKTAR"_s),
                         (QStringList{QString(), u"5"_s, u"4"_s, u"6"_s}));
                QCOMPARE(pending(u"SELECT COUNT(*) FROM CAGRI_URUN WHERE CAGRI_ID = %1"_s.arg(id.toLongLong())), 4);
                QCOMPARE(s.count(u"CAGRI_URUN"_s), products); // nothing committed yet
                save ? e->kaydet() : e->vazgec();
            },
            picker(201, 5, 301, 2));
        QCOMPARE(r, int(save ? QDialog::Accepted : QDialog::Rejected));
        // The rows the product table filled in: name, and the package's unit.
        QCOMPARE(rows, (QStringList{u"Elle yazılan"_s, u"Kablo"_s, u"Kablo"_s, u"Priz"_s}));
        // Whatever the call's transaction still held would show once it is committed.
        dm()->Tr_Cagri.commitRetaining();
        QCOMPARE(s.count(u"CAGRI"_s), calls + (save ? 1 : 0));
        QCOMPARE(s.count(u"CAGRI_URUN"_s), products + (save ? 4 : 0));
        if (save)
            QCOMPARE(s.committed(u"SELECT CAST(LIST(BIRIM, ',') AS VARCHAR(200)) FROM (SELECT BIRIM FROM CAGRI_URUN "
                                 "WHERE CAGRI_ID = %1 ORDER BY ID)"_s.arg(id.toLongLong()))
                         .toString(),
                     u"mt,mt,Adet"_s);
        QCOMPARE(dm()->Tbl_Cagri->isActive(), false); // the editor closed its record
        QCOMPARE(subjects().size(), 3 + (save ? 1 : 0)); // the list read again: today's calls
    }

    // "Görüşme Ekle" stores the call in hand without committing and starts another; one
    // "Kaydet" stores both, one "Vazgeç" discards both.
    void twoCallsInOneEditor_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("Kaydet") << true;
        QTest::newRow("Vazgeç") << false;
    }
    void twoCallsInOneEditor()
    {
        QFETCH(bool, save);
        Session s;
        const int calls = s.count(u"CAGRI"_s);
        kv::TFrm_Cagri_Liste list(kv::ListFromToolbar);
        QList<qint64> ids;
        kvtest::withWindow<kv::TFrm_Cagri>([&] { list.ekle(); },
                                           [&](kv::TFrm_Cagri *e) {
                                               kvtest::typeInto(e->field(u"KONU"_s), u"Birinci"_s);
                                               ids << dm()->Tbl_Cagri->value(u"ID"_s).toLongLong();
                                               e->yeniKayit();
                                               ids << dm()->Tbl_Cagri->value(u"ID"_s).toLongLong();
                                               QCOMPARE(dm()->Tbl_Cagri->value(u"KONU"_s), QVariant());
                                               QCOMPARE(dm()->Tbl_Cagri->value(u"TARIH"_s).toDate(), s.today());
                                               kvtest::typeInto(e->field(u"KONU"_s), u"İkinci"_s);
                                               QCOMPARE(pending(u"SELECT COUNT(*) FROM CAGRI WHERE KONU = 'Birinci'"_s), 1);
                                               QCOMPARE(s.count(u"CAGRI"_s), calls);
                                               save ? e->kaydet() : e->vazgec();
                                           });
        QCOMPARE(ids.size(), 2);
        QVERIFY(ids[0] != ids[1]);
        dm()->Tr_Cagri.commitRetaining();
        QCOMPARE(s.committed(u"SELECT CAST(LIST(KONU, ',') AS VARCHAR(200)) FROM (SELECT KONU FROM CAGRI "
                             "WHERE ID IN (%1, %2) ORDER BY ID)"_s
                                 .arg(ids[0])
                                 .arg(ids[1]))
                     .toString(),
                 save ? u"Birinci,İkinci"_s : QString());
        QCOMPARE(s.count(u"CAGRI"_s), calls + (save ? 2 : 0));
    }

    // The meeting kinds window works in a transaction of its own: its "Vazgeç" drops only
    // the kinds it added, its "Kaydet" stores only them; the call beneath keeps its edits
    // and its product row, stored by the call's own "Kaydet".
    void meetingKindsLeaveTheCallAlone_data()
    {
        QTest::addColumn<bool>("kindsSaved");
        QTest::newRow("kinds discarded") << false;
        QTest::newRow("kinds saved") << true;
    }
    void meetingKindsLeaveTheCallAlone()
    {
        QFETCH(bool, kindsSaved);
        Session s;
        const int kinds = s.count(u"GORUSME_SEKLI"_s);
        const int products = s.count(u"CAGRI_URUN WHERE CAGRI_ID = 504"_s);
        kv::TFrm_Cagri_Liste list(kv::ListFromToolbar);
        QVERIFY(dm()->Tbl_Cagri_Liste->locate(u"KONU"_s, u"C-4"_s));
        QStringList offered;
        kvtest::withWindow<kv::TFrm_Cagri>(
            [&] { list.incele(); },
            [&](kv::TFrm_Cagri *e) {
                QCOMPARE(dm()->Tbl_Cagri->value(u"ID"_s).toInt(), 504);
                kvtest::typeInto(e->field(u"KONU"_s), u"Değişti"_s);
                e->satirEkle();
                e->findChild<QPushButton *>(u"GORUSME_SEKLI/..."_s)->click();
                auto *kind = qobject_cast<QComboBox *>(e->field(u"GORUSME_SEKLI"_s));
                for (int i = 0; i < kind->count(); ++i)
                    offered << kind->itemText(i);
                QCOMPARE(dm()->Tbl_Cagri->value(u"KONU"_s).toString(), u"Değişti"_s);
                QCOMPARE(dm()->Tbl_Cagri_Urun->rowCount(), 1);
                e->kaydet();
            },
            [&](QDialog *d) -> int {
                auto *w = qobject_cast<kv::TypeListWindow *>(d);
                if (!w || w->objectName() != u"TFrm_Gorusme_Sekli"_s)
                    return 0;
                w->show();
                w->kayitEkle();
                dm()->Tbl_Gorusme_Sekli->setValue(u"ACIKLAMA"_s, u"Görüntülü"_s);
                kindsSaved ? w->kaydet() : w->vazgec();
                return w->result();
            });
        QCOMPARE(offered.contains(u"Görüntülü"_s), kindsSaved);
        QCOMPARE(s.count(u"GORUSME_SEKLI"_s), kinds + (kindsSaved ? 1 : 0));
        QCOMPARE(s.committed(u"SELECT KONU FROM CAGRI WHERE ID = 504"_s).toString(), u"Değişti"_s);
        QCOMPARE(s.count(u"CAGRI_URUN WHERE CAGRI_ID = 504"_s), products + 1);
    }

    // Calls, appointments and tasks take their IDs from the quotations' series: a new one
    // takes the next value, and the next quotation the one after it.
    void oneNumberSeriesWithQuotations_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::newRow("call") << u"TFrm_Cagri"_s;
        QTest::newRow("appointment") << u"TFrm_Randevu"_s;
        QTest::newRow("task") << u"TFrm_Gorev"_s;
    }
    void oneNumberSeriesWithQuotations()
    {
        QFETCH(QString, editor);
        Session s;
        const qint64 before = s.committed(u"SELECT GEN_ID(GEN_TEKLIF_ID, 0) FROM RDB$DATABASE"_s).toLongLong();
        QVariant record;
        const auto script = [&](kv::FollowUpEditor *e) {
            record = e->record()->value(u"ID"_s);
            e->vazgec();
        };
        const auto open = [&] {
            if (editor == u"TFrm_Cagri"_s)
                kv::FollowUpEditor::run<kv::TFrm_Cagri>(nullptr, {});
            else if (editor == u"TFrm_Randevu"_s)
                kv::FollowUpEditor::run<kv::TFrm_Randevu>(nullptr, {});
            else
                kv::FollowUpEditor::run<kv::TFrm_Gorev>(nullptr, {});
        };
        kvtest::withWindow<kv::FollowUpEditor>(open, script);
        QCOMPARE(record.toLongLong(), before + 1);
        QVariant quotation;
        kvtest::withWindow<kv::TFrm_Teklif>([] { kv::teklif::teklifEkle(nullptr); },
                                            [&](kv::TFrm_Teklif *t) {
                                                quotation = dm()->Tbl_Teklif->value(u"ID"_s);
                                                t->vazgec();
                                            });
        QCOMPARE(quotation.toLongLong(), before + 2);
    }

    // "Randevu Ekle" in the call editor: a new appointment for the call's customer, in the
    // appointments' own transaction, so each editor keeps or drops only its own record.
    void appointmentFromTheCallEditor_data()
    {
        QTest::addColumn<QVariant>("customer");
        QTest::addColumn<bool>("appointmentSaved");
        QTest::addColumn<bool>("callSaved");
        QTest::newRow("appointment kept, call dropped") << QVariant(2) << true << false;
        QTest::newRow("appointment dropped, call kept") << QVariant(2) << false << true;
        QTest::newRow("call without customer") << QVariant() << true << true;
    }
    void appointmentFromTheCallEditor()
    {
        QFETCH(QVariant, customer);
        QFETCH(bool, appointmentSaved);
        QFETCH(bool, callSaved);
        Session s;
        const int calls = s.count(u"CAGRI"_s);
        kv::TFrm_Cagri_Liste list(kv::ListFromToolbar);
        QVariant appointment, carried;
        QVariantList defaults;
        kvtest::withWindow<kv::TFrm_Cagri>(
            [&] { list.ekle(); },
            [&](kv::TFrm_Cagri *e) {
                if (!customer.isNull())
                    choose(e->field(u"CARI_KART_ID"_s), customer);
                kvtest::typeInto(e->field(u"KONU"_s), u"Randevulu"_s);
                e->randevuEkle();
                QCOMPARE(dm()->Tbl_Cagri->value(u"KONU"_s).toString(), u"Randevulu"_s);
                QVERIFY(e->isVisible());
                callSaved ? e->kaydet() : e->vazgec();
            },
            [&](QDialog *d) -> int {
                auto *r = qobject_cast<kv::TFrm_Randevu *>(d);
                if (!r)
                    return 0;
                r->show();
                kv::Dataset *ds = dm()->Tbl_Randevu;
                appointment = ds->value(u"ID"_s);
                carried = ds->value(u"CARI_KART_ID"_s);
                for (const QString &f : {u"TARIH"_s, u"KAYIT_TARIHI"_s, u"SAAT"_s, u"DURUMU"_s, u"GOREVLENDIREN"_s})
                    defaults << ds->value(f);
                appointmentSaved ? r->kaydet() : r->vazgec();
                return r->result();
            });
        QVERIFY(!appointment.isNull());
        QCOMPARE(carried, customer);
        const QDate t = FollowUpSession::today();
        QCOMPARE(defaults, (QVariantList{t, t, QTime(10, 15, 30), u"Bekliyor"_s, u"Sistem Yöneticisi"_s}));
        dm()->Tr_Cagri.commitRetaining();
        dm()->Tr_Randevu.commitRetaining();
        QCOMPARE(s.count(u"RANDEVU WHERE ID = "_s + appointment.toString()), appointmentSaved ? 1 : 0);
        QCOMPARE(s.count(u"CAGRI"_s), calls + (callSaved ? 1 : 0));
        if (callSaved)
            QCOMPARE(s.committed(u"SELECT CARI_KART_ID FROM CAGRI WHERE KONU = 'Randevulu'"_s), customer);
    }

    // Two users on one call through the server: while the first holds it uncommitted, the
    // second's "Kaydet" gets the database's lock conflict at once, and his window stays
    // open with his edit; once the first has saved, the second is told the call changed,
    // and the first user's work is what the database keeps.
    void twoUsersOnOneCall()
    {
        if (!kvtest::serverAvailable())
            QSKIP("no test server configured (./test.sh starts one)");
        kvtest::AppFixture fixture;
        kv::ui::ScopedScriptedDialogs dialogs;
        const QString name = u"cagri_lock_%1.fdb"_s.arg(QRandomGenerator::global()->generate());
        const QString file = kvtest::makeCompanyDatabase(kvtest::serverFolder(), name);
        kvtest::shareWithServer(file);
        fb::Attachment other;
        other.attach(kvtest::server(file));
        {
            fb::Transaction tr(other);
            fb::executeImmediate(tr, u"INSERT INTO CAGRI (ID, TARIH, KONU, TELEFON) VALUES (501, '2030-06-12', "
                                     "'İlk', '(212)555-0000')"_s);
            tr.commit();
        }
        fixture.signIn(u"yonetici"_s);
        kv::Frm_DataModule->connectToPath(kvtest::server(file));
        const auto cleanup = qScopeGuard([&] {
            kv::ui::ModalOpener::setHook({});
            other.detach();
            fixture.signOut();
            QFile::remove(file);
        });

        // The first user edits the call in his own editor and has not saved yet.
        fb::Transaction first(other);
        fb::executeImmediate(first, u"UPDATE CAGRI SET KONU = 'Birinci kullanıcı' WHERE ID = 501"_s);

        QString firstRefusal, secondRefusal;
        bool stayedOpen = false, keptEdit = false;
        kvtest::withWindow<kv::TFrm_Cagri>(
            [] { kv::FollowUpEditor::run<kv::TFrm_Cagri>(nullptr, {kv::FollowUpEditor::Start::Existing, 501, {}}); },
            [&](kv::TFrm_Cagri *e) {
                kvtest::typeInto(e->field(u"KONU"_s), u"İkinci kullanıcı"_s);
                e->kaydet();
                firstRefusal = dialogs.last() ? dialogs.last()->text : QString();
                stayedOpen = e->isVisible();
                keptEdit = dm()->Tbl_Cagri->isEditing() &&
                           dm()->Tbl_Cagri->value(u"KONU"_s).toString() == u"İkinci kullanıcı"_s;
                first.commit();
                dialogs.records.clear();
                e->kaydet();
                secondRefusal = dialogs.last() ? dialogs.last()->text : QString();
                QVERIFY(e->isVisible());
                e->vazgec();
            });
        QVERIFY2(firstRefusal.startsWith(u"Bu kayıt şu anda başka bir kullanıcı tarafından düzenleniyor."_s),
                 qPrintable(firstRefusal));
        QVERIFY(stayedOpen);
        QVERIFY(keptEdit);
        QVERIFY2(secondRefusal.contains(u"başka bir kullanıcı"_s), qPrintable(secondRefusal));
        fb::Transaction check(other);
        fb::Statement st(other, check, u"SELECT KONU, TELEFON FROM CAGRI WHERE ID = 501"_s);
        st.open();
        QVERIFY(st.fetch());
        QCOMPARE(st.value(0).toString(), u"Birinci kullanıcı"_s);
        QCOMPARE(st.value(1).toString(), u"(212)555-0000"_s);
    }

    // "Yazdır": the calls the list shows after its filter, each followed by its own products;
    // afterwards the call editor still edits the products of its own call.
    void printShowsEachCallWithItsProducts()
    {
        Session s;
        kv::TFrm_Cagri_Liste list(kv::ListFromToolbar);
        list.show();
        list.setRange(u"TARIH"_s, {}, {});
        list.sorgula();
        QCOMPARE(subjects().size(), 5);
        list.grid()->setFilterText(u"KONU"_s, u"C-1"_s);
        list.grid()->applyFiltersNow();
        QString text = kvtest::previewText([&] { list.yazdir(); }, s.folder.path());
        QVERIFY2(text.contains(u"C-1"_s) && text.contains(u"Kablo"_s), qPrintable(text));
        QVERIFY2(!text.contains(u"C-2"_s) && !text.contains(u"Priz"_s), qPrintable(text));

        list.grid()->clearFilter();
        text = kvtest::previewText([&] { list.yazdir(); }, s.folder.path());
        const qsizetype c1 = text.indexOf(u"C-1"_s), c2 = text.indexOf(u"C-2"_s);
        for (const QString &call : {u"C-3"_s, u"C-4"_s, u"C-5"_s})
            QVERIFY2(text.contains(call), qPrintable(text));
        QVERIFY2(c1 >= 0 && c2 >= 0, qPrintable(text));
        // Kablo (C-1's) stands under C-1, Priz (C-2's) under C-2, each once.
        QVERIFY2(text.indexOf(u"Kablo"_s) > c1 && text.indexOf(u"Kablo"_s) < c2, qPrintable(text));
        QVERIFY2(text.indexOf(u"Priz"_s) > c2 && text.count(u"Priz"_s) == 1 && text.count(u"Kablo"_s) == 1,
                 qPrintable(text));

        QVERIFY(dm()->Tbl_Cagri_Liste->locate(u"KONU"_s, u"C-2"_s));
        QStringList products;
        kvtest::withWindow<kv::TFrm_Cagri>([&] { list.incele(); },
                                           [&](kv::TFrm_Cagri *) {
                                               dm()->Tbl_Cagri_Liste->locate(u"KONU"_s, u"C-1"_s);
                                               products = kvtest::column(dm()->Tbl_Cagri_Urun, u"STOK_ADI"_s);
                                           });
        QCOMPARE(products, QStringList{u"Priz"_s});
    }

    // "Görüşme İncele" and "Görüşme Sil" act on the row the grid shows and say so on an empty
    // list; a deleted call is committed at once.
    void commandsOnTheShownRow()
    {
        Session s;
        kv::TFrm_Cagri_Liste list(kv::ListFromToolbar);
        list.show();
        list.grid()->setFilterText(u"KONU"_s, u"yok"_s);
        list.grid()->applyFiltersNow();
        int opened = 0;
        kv::ui::ModalOpener::setHook([&](QDialog *) { return ++opened, 0; });
        list.incele();
        list.sil();
        kv::ui::ModalOpener::setHook({});
        QCOMPARE(opened, 0);
        QCOMPARE(s.dialogs.texts(), (QStringList{u"Kayıt bulunumadı !"_s, u"Silinecek kayıt bulunumadı !"_s}));
        QCOMPARE(s.dialogs.records[1].caption, u"Bilgi"_s);

        list.grid()->setFilterText(u"KONU"_s, u"C-4"_s);
        list.grid()->applyFiltersNow();
        s.dialogs.records.clear();
        s.dialogs.answers = {false, true};
        list.sil();
        QCOMPARE(s.count(u"CAGRI WHERE KONU = 'C-4'"_s), 1);
        list.sil();
        QCOMPARE(s.dialogs.texts(), (QStringList{u"Bu kaydı silmek istiyor musunuz ?"_s,
                                                  u"Bu kaydı silmek istiyor musunuz ?"_s}));
        QCOMPARE(s.dialogs.records[0].caption, u"Dikkat"_s);
        QCOMPARE(s.count(u"CAGRI WHERE KONU = 'C-4'"_s), 0);
        QCOMPARE(s.count(u"CAGRI WHERE KONU = 'C-1'"_s), 1);
        list.grid()->clearFilter();
        QCOMPARE(subjects(), (QStringList{u"C-1"_s, u"C-2"_s}));
    }
};

QTEST_MAIN(TestCagri)
#include "test_cagri.moc"
