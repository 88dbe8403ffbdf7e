// The quotation editor's side tabs on a real company database: optional products,
// the payment plan and its installments, texts, progress log, files, pictures, the
// contract print, prices in other currencies, the type list and the column chooser.

#include "QuotationSession.h"

#include "runtime/Application.h"

#include "data/ProgramFolder.h"
#include "data/TriggerSwitch.h"
#include "documents/DocumentPages.h"
#include "documents/Fiyat_Doviz.h"
#include "documents/Kolon_Ayarla.h"
#include "documents/OptionsPage.h"
#include "documents/PaymentPlanPage.h"
#include "documents/TeklifKomutlari.h"
#include "documents/Teklif_Tipi.h"
#include "report/PreparedReport.h"
#include "report/preview/PreviewWindow.h"
#include "ui/DataGrid.h"
#include "ui/FieldBinder.h"
#include "ui/GridProxyModel.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The global is read at each call, so helpers and tests get the module that initTestCase()
// installs; it must not be used before that.
kv::TFrm_DataModule *dm() { return kv::Frm_DataModule; }

using kvtest::own;
using kvtest::ownRows;

// Quotation 401 gets a priced line (TL, 2 × 50, VAT 20) and an option of 3 × 10.
const QStringList kTabData = {
    u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, SIRA, STOK_ADI, MIKTAR, BIRIM_FIYAT, KDV_ORANI, TEKLIF_KUR, "
    "TEKLIF_PARA_BIRIMI) VALUES (601, 401, 1, 'Kablo', 2, 50, 20, 50, 'EUR')"_s,
    u"INSERT INTO TEKLIF_OPSIYON (ID, TEKLIF_ID, SIRA, STOK_ADI, MIKTAR, BIRIM_FIYAT) "
    "VALUES (701, 401, 1, 'Yedek kablo', 3, 10)"_s,
};

// Exports the prepared report to cikti.pdf in the given folder, then has pdftotext read the file
// back. A failed export returns its error as the text, so a caller searching for printed words
// fails and shows the reason. The folder must exist already.
QString pdfText(const kv::report::PreparedReport &r, const QString &folder)
{
    const QString pdf = folder + u"/cikti.pdf"_s;
    QString error;
    if (!r.exportPdf(pdf, &error))
        return u"PDF yazılamadı: "_s + error;
    // The last argument "-" sends the text to standard output, where it is read after at most 30
    // seconds. If the tool cannot start, the result is an empty string, which a caller's search
    // for expected words then rejects.
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Each test builds its own Session, adds the rows it needs, and works the editor in a script
// passed to editExisting(). Checks inside the script read through own() and ownRows() and so see
// what is not yet committed; checks after it mostly use committed(). Values needed after the
// editor has closed are kept in variables outside the script.
class TestTeklifSekmeler : public QObject
{
    Q_OBJECT

    struct Session : kvtest::QuotationSession
    {
        Session() : kvtest::QuotationSession(u"yonetici"_s, kTabData) { kv::teklif::registerOpeners(); }
    };

    // Opens quotation 401 and runs the script on its editor. QVERIFY and QCOMPARE only return from
    // the function or lambda they stand in, so a failed check ends the script but the calling test
    // goes on to its next statement, with the failure already recorded.
    static void editExisting(const std::function<void(kv::TFrm_Teklif *)> &script)
    {
        const int r = kvtest::withEditor([] { kv::teklif::teklifAc(nullptr, 401, {}, false); }, script);
        QVERIFY2(r != -2, "the editor did not open");
    }

    // Finds the input by its caption, so the text passed must match the form's label exactly. The
    // check returns before typing when there is no such field.
    static void fill(kv::PaymentPlanPage *p, const QString &caption, const QString &text)
    {
        QWidget *w = p->formField(caption);
        QVERIFY2(w, qPrintable(caption));
        kvtest::typeInto(w, text);
    }

    // The plan tab is made current first, so the form is worked while it is the page on display.
    static kv::PaymentPlanPage *showPlan(kv::TFrm_Teklif *e)
    {
        e->tabs()->setCurrentWidget(e->planPage());
        return e->planPage();
    }

private Q_SLOTS:
    // Qt Test runs this once, before the first test. Both modules are globals shared by all tests
    // here and are parented to the test object, which deletes them at its end.
    void initTestCase()
    {
        kv::Frm_DataModule_Firma = new kv::TFrm_DataModule_Firma(this);
        kv::Frm_DataModule = new kv::TFrm_DataModule(this);
    }

    // "Taksitlendir >>" on the form's values, "Taksitleri Aktar >>" into the plan: a
    // down payment row, then one row per installment, described and dated; rows that
    // were there stay. A count of 0 is refused and generates nothing.
    void installmentsIntoThePlan()
    {
        Session s;
        // The id comes from the generator instead of being fixed, so rows the page adds afterwards
        // sort behind this one under ORDER BY ID, as the expected list requires.
        s.sql(u"INSERT INTO ODEME_PLANI (ID, TEKLIF_ID, ACIKLAMA, TUTAR) "
              "VALUES (GEN_ID(GEN_ODEME_PLANI_ID, 1), 401, 'Elle girilen', 5)"_s);
        QList<QVariantList> rows;
        editExisting([&](kv::TFrm_Teklif *e) {
            kv::PaymentPlanPage *p = showPlan(e);
            // The form starts from the quotation's date and total.
            QCOMPARE(qobject_cast<kv::ui::DateEdit *>(p->formField(u"İşlem Tarihi"_s))->value().toDate(),
                     QDate(2026, 3, 2));
            QCOMPARE(qobject_cast<kv::ui::NumberEdit *>(p->formField(u"Taksit Tutarı"_s))->value().toDouble(),
                     dm()->Tbl_Teklif->value(u"GENEL_TOPLAM"_s).toDouble());

            // Nothing has been typed into the count yet.
            p->taksitlendir(); // count 0
            QVERIFY(s.said(u"Uyarı"_s, u"Taksit adedi giriniz."_s, kv::ui::Icon::Warning));
            QVERIFY(!p->showsInstallments());
            QVERIFY(p->installments().isEmpty());

            // Typed over the proposed total to give round figures: 100 less the down payment of 10
            // leaves 90, and 90 ÷ 4 installments is 22.5 each.
            fill(p, u"Taksit Tutarı"_s, u"100"_s);
            fill(p, u"Peşinat"_s, u"10"_s);
            fill(p, u"Taksit Adedi"_s, u"4"_s);
            // A first date on the 31st together with "Her Ayın" 31 tests short months: the due
            // dates become 31 January, 28 February, 31 March and 30 April, so a short month does
            // not pull the following ones back to its last day.
            fill(p, u"İlk Taksit Tarihi"_s, u"31.01.2026"_s);
            fill(p, u"Her Ayın"_s, u"31"_s);
            fill(p, u"İşlem"_s, u"ÇEK"_s);
            fill(p, u"Evrak No"_s, u"E-7"_s);
            p->taksitlendir();
            QVERIFY(p->showsInstallments());
            // The down payment is not among these four; it appears as a row of its own only after
            // the transfer.
            QCOMPARE(p->installments().size(), 4);
            p->taksitleriAktar();
            // Read before kaydet(), on the editor's own connection, so the rows are already in the
            // database at transfer and do not wait for the save.
            rows = ownRows(u"SELECT ACIKLAMA, ISLEM_SEKLI, TARIH, VADE_TARIHI, TUTAR, EVRAK_NO FROM ODEME_PLANI "
                           "WHERE TEKLIF_ID = 401 ORDER BY ID"_s);
            // One row entered by hand, one down payment and four installments.
            QCOMPARE(dm()->Tbl_Odeme_Plani->rowCount(), 6);
            e->kaydet();
        });
        // The quotation's date, which the form proposed and the test left alone. It goes into
        // TARIH of each generated row, while the installment's own date goes into VADE_TARIHI.
        const QDate day(2026, 3, 2);
        const QList<QVariantList> expected = {
            {u"Elle girilen"_s, QVariant(), QVariant(), QVariant(), 5.0, QVariant()},
            {u"PEŞİNAT"_s, u"PEŞİNAT"_s, day, QVariant(), 10.0, u"E-7"_s},
            {u"ÇEK 1.TAKSİT"_s, u"ÇEK"_s, day, QDate(2026, 1, 31), 22.5, u"E-7"_s},
            {u"ÇEK 2.TAKSİT"_s, u"ÇEK"_s, day, QDate(2026, 2, 28), 22.5, u"E-7"_s},
            {u"ÇEK 3.TAKSİT"_s, u"ÇEK"_s, day, QDate(2026, 3, 31), 22.5, u"E-7"_s},
            {u"ÇEK 4.TAKSİT"_s, u"ÇEK"_s, day, QDate(2026, 4, 30), 22.5, u"E-7"_s},
        };
        // Has to come before the loop: it leaves the test when the sizes differ, so rows[i] and
        // expected[i] are both in range.
        QCOMPARE(rows.size(), expected.size());
        for (int i = 0; i < rows.size(); ++i)
            for (int c = 0; c < expected[i].size(); ++c)
                QCOMPARE(rows[i][c], expected[i][c]);
        // Counted again once the editor is closed, to show that kaydet() committed the rows.
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM ODEME_PLANI WHERE TEKLIF_ID = 401"_s).toInt(), 6);
    }

    // Options: added empty and by copy, moved, deleted; the copy is computed once it is
    // in; options never change the quotation's totals.
    void optionsStayOutOfTheTotals()
    {
        Session s;
        {
            // A stored amount that is not quantity × price (written while the computation was
            // off): a copy that kept it would show 99, a computed one 3 × 10.
            kv::TriggersOff off(*dm()->Tbl_Tmp1, {u"T_TEKLIF_OPSIYON_BU"_s});
            s.sql(u"UPDATE TEKLIF_OPSIYON SET TUTAR = 99 WHERE ID = 701"_s);
            off.restore();
        }
        // Proves the setup. Had the update been computed, the amount would be 30 already and the
        // copy's 30 below would prove nothing.
        QCOMPARE(s.committed(u"SELECT TUTAR FROM TEKLIF_OPSIYON WHERE ID = 701"_s).toDouble(), 99.0);
        editExisting([&](kv::TFrm_Teklif *e) {
            kv::OptionsPage *o = e->optionsPage();
            e->tabs()->setCurrentWidget(o);
            const double total = dm()->Tbl_Teklif->value(u"GENEL_TOPLAM"_s).toDouble();
            // A total of zero would make the later "unchanged" comparisons pass too easily.
            QVERIFY(total > 0);
            kv::Dataset *opts = dm()->Tbl_Teklif_Opsiyon;
            QCOMPARE(opts->rowCount(), 1);
            o->satirKopyala();
            QCOMPARE(opts->rowCount(), 2);
            // Sorted by SIRA, so index 0 is the source row and index 1 its copy, which must have
            // been given the next number, 2.
            const QList<QVariantList> copied =
                ownRows(u"SELECT STOK_ADI, MIKTAR, BIRIM_FIYAT, TUTAR, SIRA FROM TEKLIF_OPSIYON "
                        "WHERE TEKLIF_ID = 401 ORDER BY SIRA"_s);
            QCOMPARE(copied.size(), 2);
            QCOMPARE(copied[1][0].toString(), u"Yedek kablo"_s);
            // 3 × 10, not the 99 stored in the source row.
            QCOMPARE(copied[1][3].toDouble(), 30.0);
            QCOMPARE(copied[1][4].toInt(), 2);
            o->bosSatirEkle();
            QCOMPARE(opts->rowCount(), 3);
            QCOMPARE(own(u"SELECT MAX(SIRA) FROM TEKLIF_OPSIYON WHERE TEKLIF_ID = 401"_s).toInt(), 3);
            // The row just added is still the current one, so these values go into it. Its amount
            // is there after post(): 4 × 2.5 = 10.
            opts->setValue(u"MIKTAR"_s, 4.0);
            opts->setValue(u"BIRIM_FIYAT"_s, 2.5);
            opts->post();
            QCOMPARE(opts->value(u"TUTAR"_s).toDouble(), 10.0);
            QCOMPARE(dm()->Tbl_Teklif->value(u"GENEL_TOPLAM"_s).toDouble(), total);
            // Queued before the call, to answer the question that satirSil() asks.
            s.dialogs.answers = {true};
            o->satirSil();
            QCOMPARE(opts->rowCount(), 2);
            // The total is checked in the table as well, since the dataset's value above could be
            // an older one still held in memory.
            QCOMPARE(own(u"SELECT GENEL_TOPLAM FROM TEKLIF WHERE ID = 401"_s).toDouble(), total);
        });
    }

    // The option copy switches the computation off for this connection only: another
    // user's option edit meanwhile is still computed.
    void optionCopyLeavesOtherUsersComputed()
    {
        Session s;
        // The second user's option belongs to another quotation, so the update from the other
        // connection does not meet a row that the open editor has changed.
        s.sql(u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, REVIZYON, EVRAK_NO) VALUES (402, 1, 0, 'T-402')"_s);
        s.sql(u"INSERT INTO TEKLIF_OPSIYON (ID, TEKLIF_ID, SIRA, MIKTAR, BIRIM_FIYAT) VALUES (702, 402, 1, 1, 1)"_s);
        editExisting([&](kv::TFrm_Teklif *e) {
            QVariant offHere, otherTotal;
            bool first = true;
            // The posted signal gives a point in the middle of satirKopyala(). Only the first post
            // is used, so a later one cannot overwrite the values taken here.
            auto c = connect(dm()->Tbl_Teklif_Opsiyon, &kv::Dataset::posted, [&] {
                if (!first)
                    return;
                first = false;
                // Firebird keeps USER_SESSION variables per connection; a value here means the
                // computation is off for the editor's connection.
                offHere = own(u"SELECT RDB$GET_CONTEXT('USER_SESSION', 'KV_OFF_T_TEKLIF_OPSIYON_BU') "
                              "FROM RDB$DATABASE"_s);
                // A separate attachment has a USER_SESSION of its own, so the switch set by the
                // copy is not seen there. The update must therefore store 6 × 7 = 42.
                fb::Attachment other;
                other.attach(kvtest::embedded(s.fixture.companyPath()));
                fb::Transaction tr(other);
                fb::Statement st(other, tr,
                                 u"UPDATE TEKLIF_OPSIYON SET MIKTAR = 6, BIRIM_FIYAT = 7 WHERE ID = 702 RETURNING TUTAR"_s);
                st.execute();
                otherTotal = st.value(0);
                tr.commit();
            });
            e->optionsPage()->satirKopyala();
            // The handler captures this script's locals by reference, so it must not stay
            // connected after they are gone.
            disconnect(c);
            QVERIFY(!offHere.isNull()); // the step ran while the computation was off here
            QCOMPARE(otherTotal.toDouble(), 42.0);
            // Empty again after the copy: the switch does not stay behind on the editor's
            // connection.
            QVERIFY(own(u"SELECT RDB$GET_CONTEXT('USER_SESSION', 'KV_OFF_T_TEKLIF_OPSIYON_BU') "
                        "FROM RDB$DATABASE"_s)
                        .isNull());
        });
    }

    // The options' amount footer: each currency its own sum, one line each.
    void optionAmountsSumPerCurrency()
    {
        Session s;
        s.sql(u"UPDATE TEKLIF_OPSIYON SET PARA_BIRIMI = 'USD' WHERE ID = 701"_s);
        s.sql(u"INSERT INTO TEKLIF_OPSIYON (ID, TEKLIF_ID, SIRA, STOK_ADI, MIKTAR, BIRIM_FIYAT, PARA_BIRIMI) "
              "VALUES (702, 401, 2, 'Priz', 2, 12.25, 'EUR')"_s);
        s.sql(u"INSERT INTO TEKLIF_OPSIYON (ID, TEKLIF_ID, SIRA, STOK_ADI, MIKTAR, BIRIM_FIYAT, PARA_BIRIMI) "
              "VALUES (703, 401, 3, 'Anahtar', 1, 5, 'EUR')"_s);
        editExisting([&](kv::TFrm_Teklif *e) {
            kv::OptionsPage *o = e->optionsPage();
            e->tabs()->setCurrentWidget(o);
            // EUR is 2 × 12.25 + 1 × 5 = 29.50 and USD is 3 × 10 = 30.00. EUR stands first
            // although the USD row comes first in the grid.
            QCOMPARE(o->grid()->footerText(u"TUTAR"_s), u"29,50 EUR; 30,00 USD"_s);
            QCOMPARE(o->grid()->footerLines(), 2);
            QCOMPARE(o->grid()->footerText(u"STOK_KODU"_s), u"Satır: 3"_s);
        });
    }

    // "&Vazgeç" undoes everything the side tabs added. Read on the editor's own
    // connection, rows that were not rolled back would still be seen.
    void vazgecRemovesWhatTheTabsAdded()
    {
        Session s;
        // Counts in a fixed table order; index 0 is TEKLIF_OPSIYON, which the last check of this
        // test relies on.
        const auto counts = [&] {
            QList<int> n;
            for (const QString &t : {u"TEKLIF_OPSIYON"_s, u"ODEME_PLANI"_s, u"DOSYALAR"_s, u"TRESIM"_s})
                n << own(u"SELECT COUNT(*) FROM %1 WHERE TEKLIF_ID = 401"_s.arg(t)).toInt();
            return n;
        };
        const QList<int> before = counts();
        editExisting([&](kv::TFrm_Teklif *e) {
            e->optionsPage()->bosSatirEkle();
            e->planPage()->satirEkle();
            s.dialogs.answers = {QString()}; // the browse dialog cancelled
            e->filesPage()->dosyaEkle();
            e->picturesPage()->resimEkle();
            e->progressPage()->tarihEkle();
            // Cancelling the browse dialog still leaves a file row, with no path in it.
            QCOMPARE(own(u"SELECT COUNT(*) FROM DOSYALAR WHERE TEKLIF_ID = 401 AND DOSYA_YOLU IS NULL"_s).toInt(), 1);
            QVERIFY(!own(u"SELECT GELISMELER FROM TEKLIF WHERE ID = 401"_s).isNull());
            // Without this, equal counts at the end could simply mean that nothing had been added.
            QVERIFY(counts() != before);
            e->vazgec();
        });
        QCOMPARE(counts(), before);
        QVERIFY(own(u"SELECT GELISMELER FROM TEKLIF WHERE ID = 401"_s).isNull());
        // And nothing of it comes back with the next commit on that connection.
        dm()->IBTransaction.commitRetaining();
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM TEKLIF_OPSIYON WHERE TEKLIF_ID = 401"_s).toInt(), before.value(0));
    }

    // Files keep paths only; "Dosyayı Aç" hands the path to the desktop, and says so
    // when there is none or it is gone.
    void filesArePathsOpenedByTheDesktop()
    {
        Session s;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"çizim.pdf"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
        f.close();
        editExisting([&](kv::TFrm_Teklif *e) {
            kv::FilesPage *files = e->filesPage();
            e->tabs()->setCurrentWidget(files);
            // The answer the browse dialog will give; it has to be queued before dosyaEkle() opens
            // it.
            s.dialogs.answers = {path};
            files->dosyaEkle();
            kv::Dataset *ds = dm()->Tbl_Dosyalar;
            QCOMPARE(ds->value(u"DOSYA_YOLU"_s).toString(), path);
            QCOMPARE(ds->value(u"DOSYA_TIPI"_s).toString(), kv::FilesPage::typeDescription(path));
            // The comparison above would also hold if both descriptions were empty.
            QVERIFY(!ds->value(u"DOSYA_TIPI"_s).toString().isEmpty());
            // The user's full name is stored, not the login name yonetici.
            QCOMPARE(ds->value(u"YUKLEYEN"_s).toString(), u"Sistem Yöneticisi"_s);
            files->dosyayiAc();
            QCOMPARE(s.dialogs.last()->kind, u"openPath"_s);
            QCOMPARE(s.dialogs.last()->text, path);
            // The row keeps its path while the file behind it goes, which leads to the "no longer
            // there" message.
            QFile::remove(path);
            files->dosyayiAc();
            QVERIFY(s.dialogs.last()->text.startsWith(u"Dosya ya da klasör artık yok"_s));
            // A cancelled browse adds a row without a path and makes it current, so the next call
            // reports a missing path instead of a missing file.
            s.dialogs.answers = {QString()};
            files->dosyaEkle();
            files->dosyayiAc();
            QVERIFY(s.said(u"Bilgi"_s, u"Dosya Bulunamadı !"_s, kv::ui::Icon::Information));
        });
    }

    // The contract prints the quotation with its options and payment plan.
    void contractPrintsOptionsAndPlan()
    {
        Session s;
        s.sql(u"INSERT INTO ODEME_PLANI (ID, TEKLIF_ID, ACIKLAMA, TUTAR, VADE_TARIHI) "
              "VALUES (801, 401, 'SENET 1.TAKSİT', 60, '2026-04-01')"_s);
        QTemporaryDir folder;
        // The shipped layout, beside the program as the build lays it.
        QDir().mkpath(s.fixture.programFolder() + u"/Rapor"_s);
        // The print reads its layout from the Rapor folder under the session's program folder, so
        // the copy must be in place before the editor prints.
        QVERIFY(QFile::copy(kvtest::sourceDir() + u"/Rapor/Sozlesme.fr3"_s,
                            s.fixture.programFolder() + u"/Rapor/Sozlesme.fr3"_s));
        QString text;
        // Receives the dialogs opened while the editor runs. The text is taken while the preview
        // is still open, because the report is reached through that window.
        kvtest::s_other = [&](QDialog *d) {
            if (auto *p = qobject_cast<kv::report::PreviewWindow *>(d))
                text = pdfText(*p->report(), folder.path());
            return 1;
        };
        editExisting([&](kv::TFrm_Teklif *e) { e->sozlesme(false); });
        // The last entry is the due date 2026-04-01 as the contract prints it. On failure the
        // whole extracted text is shown beside the missing word.
        for (const QString &expected :
             {u"SATIŞ SÖZLEŞMESİ"_s, u"Kablo"_s, u"OPSİYONEL ÜRÜNLER"_s, u"Yedek kablo"_s, u"ÖDEME PLANI"_s,
              u"SENET 1.TAKSİT"_s, u"01.04.2026"_s})
            QVERIFY2(text.contains(expected), qPrintable(expected + u"\n"_s + text));
    }

    // Prices in other currencies: the document's amount into the local currency by its
    // rate, then by each currency's latest buying rate; none without a rate (missing or 0).
    void pricesInOtherCurrencies()
    {
        Session s;
        // Emptied so that only the rates below count. CHF gets none and stands for a currency
        // without a rate.
        s.sql(u"DELETE FROM KUR"_s);
        s.sql(u"INSERT INTO KUR (ID, TARIH, KOD, DVALIS) VALUES (1, '2026-03-01', 'USD', 30)"_s);
        s.sql(u"INSERT INTO KUR (ID, TARIH, KOD, DVALIS) VALUES (2, '2026-03-05', 'USD', 40)"_s); // the latest
        s.sql(u"INSERT INTO KUR (ID, TARIH, KOD, DVALIS) VALUES (3, '2026-03-05', 'GBP', 0)"_s);
        s.sql(u"INSERT INTO KUR (ID, TARIH, KOD, DVALIS) VALUES (4, '2026-03-04', 'EUR', 50)"_s);
        // A local-currency quotation: rate 1.
        const QList<kv::TFrm_Fiyat_Doviz::Row> rows = [&] {
            // The arguments are the document's rate, its unit price and its total. In USD at 40
            // that gives 80 ÷ 40 = 2 and 400 ÷ 40 = 10.
            QList<kv::TFrm_Fiyat_Doviz::Row> r;
            kv::Application::guarded([&] { r = kv::TFrm_Fiyat_Doviz::rows(1.0, 80.0, 400.0); });
            return r;
        }();
        QStringList codes;
        for (const auto &r : rows)
            codes << r.doviz;
        QCOMPARE(codes, (QStringList{u"CHF"_s, u"EUR"_s, u"GBP"_s, u"TL"_s, u"USD"_s})); // by code
        // An unknown code yields a default Row, which could also satisfy the "no rate" checks; the
        // comparison of the codes above rules that out.
        const auto row = [&](const QString &code) {
            for (const auto &r : rows)
                if (r.doviz == code)
                    return r;
            return kv::TFrm_Fiyat_Doviz::Row{};
        };
        QCOMPARE(row(u"USD"_s).kur, 40.0);
        QCOMPARE(row(u"USD"_s).dovizFiyat, 2.0);
        QCOMPARE(row(u"USD"_s).dovizTutar, 10.0);
        QVERIFY(!row(u"GBP"_s).hasRate()); // a zero rate is no rate: nothing converted 1:1
        QCOMPARE(row(u"GBP"_s).dovizTutar, 0.0);
        QVERIFY(!row(u"CHF"_s).hasRate()); // no rate at all
        // TL has no entry in KUR and still converts, at 1.
        QCOMPARE(row(u"TL"_s).kur, 1.0);
        QCOMPARE(row(u"TL"_s).dovizTutar, 400.0);
        QCOMPARE(row(u"USD"_s).tarih, QDate(2026, 3, 5));
        QCOMPARE(row(u"EUR"_s).tarih, QDate(2026, 3, 4));
        // The GBP entry does have a date, but with a zero rate that date is not shown either.
        QVERIFY(!row(u"GBP"_s).tarih.isValid());
        // Rates of one day and the lira's (which needs none) name that day.
        QCOMPARE(kv::TFrm_Fiyat_Doviz::rateCaption({row(u"USD"_s), row(u"TL"_s)}),
                 u"Kurlar: her dövizin kayıtlı en son Merkez Bankası döviz alış kuru, 05.03.2026 tarihli."_s);
        // The editor's kind 2 window on the EUR quotation (rate 50): 50 ÷ 40 × the total.
        QString title, rateNote;
        QStringList usd;
        // Stays -1 if the window never appears, so the row count check fails.
        int count = -1;
        double total = 0;
        editExisting([&](kv::TFrm_Teklif *e) {
            total = dm()->Tbl_Teklif->value(u"GENEL_TOPLAM"_s).toDouble();
            // The handler only collects values. QCOMPARE returns without a value, so it cannot be
            // used in a lambda that returns int.
            kvtest::s_other = [&](QDialog *d) {
                if (auto *w = qobject_cast<kv::TFrm_Fiyat_Doviz *>(d)) {
                    title = w->windowTitle();
                    rateNote = w->rateNote()->text();
                    count = w->table()->rowCount();
                    // USD is last by code, at index 4. The test on count keeps item(4, c) from
                    // being asked for in a shorter table, where it would be null.
                    for (int c = 0; c < w->table()->columnCount() && count == 5; ++c)
                        usd << w->table()->item(4, c)->text();
                }
                return 0;
            };
            e->digerDovizToplam();
        });
        QCOMPARE(title, u"Diğer Döviz Cinsinden Teklif Toplam Fiyat Bilgisi"_s);
        QCOMPARE(count, 5);
        QCOMPARE(usd.value(0), u"USD"_s);
        QCOMPARE(usd.value(1), u"40,000000 "_s);
        // Column 3 holds the converted total, formatted with the same money style. A total of 100
        // EUR, for example, would be 100 × 50 ÷ 40 = 125 USD.
        QCOMPARE(usd.value(3), dm()->styles.money.display(50.0 / 40.0 * total));
        QCOMPARE(usd.value(4), u"05.03.2026"_s);
        // The latest rates here fall on different days, 4 March for EUR and 5 March for USD, so
        // the note points to the date column instead of naming one day.
        QCOMPARE(rateNote, u"Kurlar: her dövizin kayıtlı en son Merkez Bankası döviz alış kuru; tarihleri \"Kur "
                           "Tarihi\" sütununda. Kuru kayıtlı olmayan dövizde fiyat gösterilmez."_s);
    }

    // A type added and then "Vazgeç" leaves no row; "Kaydet" keeps it.
    void typeListUndoesOnVazgec()
    {
        Session s;
        const int before = s.committed(u"SELECT COUNT(*) FROM TEKLIF_TIPI"_s).toInt();
        {
            kv::TFrm_Teklif_Tipi w;
            w.show();
            w.kayitEkle();
            dm()->Tbl_Teklif_Tipi->setValue(u"TEKLIF_TIPI"_s, u"Proje"_s);
            dm()->Tbl_Teklif_Tipi->post();
            // The row is already posted at this point, so leaving the window has to take back a
            // written row, not just drop an unfinished edit.
            w.vazgec();
            QVERIFY(!w.isVisible());
        }
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM TEKLIF_TIPI"_s).toInt(), before);
        {
            kv::TFrm_Teklif_Tipi w;
            w.show();
            w.kayitEkle();
            dm()->Tbl_Teklif_Tipi->setValue(u"TEKLIF_TIPI"_s, u"Proje"_s);
            // No post() before this call: kaydet() itself has to post the row still being edited,
            // or the count below would be 0.
            w.kaydet();
        }
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM TEKLIF_TIPI WHERE TEKLIF_TIPI = 'Proje'"_s).toInt(), 1);
    }

    // The column chooser hides and shows the lines grid's columns at once, lists hidden
    // ones too, and the choice survives closing and reopening the editor.
    void columnChooserChoiceSurvivesReopening()
    {
        Session s;
        editExisting([&](kv::TFrm_Teklif *e) {
            // The column must start out visible, otherwise hiding it would prove nothing.
            QVERIFY(e->salesGrid()->isColumnVisible(u"BIRIM"_s));
            kvtest::s_other = [&](QDialog *d) {
                if (auto *c = qobject_cast<kv::TFrm_Kolon_Ayarla *>(d)) {
                    QListWidget *list = c->list();
                    // Items are matched by the column name kept in Qt::UserRole, not by the
                    // caption shown.
                    for (int i = 0; i < list->count(); ++i)
                        if (list->item(i)->data(Qt::UserRole).toString() == u"BIRIM"_s)
                            list->item(i)->setCheckState(Qt::Unchecked);
                }
                // The change is made when the box is unchecked; the result 0 returned here does
                // not take it back.
                return 0;
            };
            e->kolonGizleGoster();
            QVERIFY(!e->salesGrid()->isColumnVisible(u"BIRIM"_s));
            e->kaydet();
        });
        editExisting([&](kv::TFrm_Teklif *e) {
            QVERIFY(!e->salesGrid()->isColumnVisible(u"BIRIM"_s));
            // Checked again, it comes back.
            Qt::CheckState shownAs = Qt::PartiallyChecked;
            // Replaces the first handler, which would uncheck the column again.
            kvtest::s_other = [&](QDialog *d) {
                if (auto *c = qobject_cast<kv::TFrm_Kolon_Ayarla *>(d))
                    for (int i = 0; i < c->list()->count(); ++i)
                        if (c->list()->item(i)->data(Qt::UserRole).toString() == u"BIRIM"_s) {
                            shownAs = c->list()->item(i)->checkState();
                            c->list()->item(i)->setCheckState(Qt::Checked);
                        }
                return 0;
            };
            e->kolonGizleGoster();
            // shownAs starts as PartiallyChecked, so this also fails if the hidden column is not
            // in the list at all.
            QCOMPARE(shownAs, Qt::Unchecked);
            QVERIFY(e->salesGrid()->isColumnVisible(u"BIRIM"_s));
        });
    }
};

// Supplies main() with the application object that the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestTeklifSekmeler)
#include "test_teklif_sekmeler.moc"
