// Printing quotations through report templates on a real company database: the
// template window and its record window, the line orders, the number check and the
// named datasets the layouts read.

#include "PrintCapture.h"
#include "QuotationSession.h"

#include "TestSupport.h"

#include "app/Ana_Form.h"
#include "data/Clock.h"
#include "data/DataFolderSetup.h"
#include "data/ProgramFolder.h"
#include "data/datamodul_firma.h"
#include "documents/DocumentCommands.h"
#include "documents/SiparisKomutlari.h"
#include "documents/Siparis_Formu.h"
#include "documents/TeklifKomutlari.h"
#include "printing/Sablon.h"
#include "printing/Sablon_Kayit.h"
#include "printing/Yazdir.h"
#include "report/Engine.h"
#include "report/PreparedReport.h"
#include "report/preview/PreviewWindow.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

kv::TFrm_DataModule *dm() { return kv::Frm_DataModule; }

// Quotation 401 (EUR, customer 1) gets five lines whose groups, currencies, brands and
// models sort differently from their SIRA; products 301..305 carry brand and model.
const QStringList kPrintData = {
    u"INSERT INTO STOK_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (2, -1, 'Aydınlatma')"_s,
    u"INSERT INTO STOK_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (3, -1, 'Bağlantı')"_s,
    u"INSERT INTO STOK_KARTI (ID, GRUP_ID, STOK_ADI, MARKA, MODEL) VALUES (301, 3, 'Ürün A', 'Zeta', 'M2')"_s,
    u"INSERT INTO STOK_KARTI (ID, GRUP_ID, STOK_ADI, MARKA, MODEL) VALUES (302, 2, 'Ürün B', 'Beta', 'M3')"_s,
    u"INSERT INTO STOK_KARTI (ID, GRUP_ID, STOK_ADI, MARKA, MODEL) VALUES (303, 3, 'Ürün C', 'Alfa', 'M1')"_s,
    u"INSERT INTO STOK_KARTI (ID, GRUP_ID, STOK_ADI, MARKA, MODEL) VALUES (304, 2, 'Ürün D', 'Beta', 'M1')"_s,
    u"INSERT INTO STOK_KARTI (ID, GRUP_ID, STOK_ADI, MARKA, MODEL) VALUES (305, 1, 'Ürün E', 'Alfa', 'M4')"_s,
};

void addLines()
{
    // (product, line currency) in SIRA order A B C D E.
    const QList<QPair<int, QString>> lines = {
        {301, u"USD"_s}, {302, u"EUR"_s}, {303, u"TL"_s}, {304, u"USD"_s}, {305, u"EUR"_s}};
    for (const auto &[product, currency] : lines) {
        fb::Statement st(dm()->IBDatabase, dm()->IBTransaction,
                         u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, STOK_KART_ID, MIKTAR, TEKLIF_KUR, "
                         "TEKLIF_PARA_BIRIMI, TARIH) VALUES (GEN_ID(GEN_TEKLIF_SATIR_ID, 1), 401, :S, 1, 50, 'EUR', "
                         "'2026-03-02')"_s);
        st.setParam(u"S"_s, product);
        st.execute();
        fb::Statement cur(dm()->IBDatabase, dm()->IBTransaction,
                          u"UPDATE TEKLIF_SATIR SET PARA_BIRIMI = :P WHERE TEKLIF_ID = 401 AND STOK_KART_ID = :S"_s);
        cur.setParam(u"P"_s, currency);
        cur.setParam(u"S"_s, product);
        cur.execute();
    }
    dm()->IBTransaction.commitRetaining();
}

// A layout that prints the quotation number, then one line per prepared line.
QString writeLinesLayout(const QString &folder)
{
    const QString path = folder + u"/satirlar.fr3"_s;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.0">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Left="0" Top="0" Width="718" Height="30">
      <TfrxMemoView Name="No" Left="0" Top="0" Width="400" Height="20" Text="Teklif No: [Fr_TU.&#34;EVRAK_NO&#34;] / [YAZI_DOVIZ]"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Left="0" Top="40" Width="718" Height="20" DataSetName="Fr_TA">
      <TfrxMemoView Name="Ad" Left="0" Top="0" Width="400" Height="20" Text="Satır [Fr_TA.&#34;STOK_ADI&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)");
    return path;
}

using kvtest::pdfText;

// Quotation 401 (EUR): a line of 12 × 0,4825 and one of 1 × 994,21, so 1.000,00 before and
// 1.200,00 after 20 % VAT, paid in three installments; its contract has a number and a
// date, the customer no billing title or address of its own, and "Peşin" still stands as
// the payment terms. Order 501 (TL, customer 2): 3 × 12,5 and 2 × 3, so 52,20 with VAT.
const QStringList kDocumentData = {
    u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, SIRA, STOK_ADI, MIKTAR, BIRIM, BIRIM_FIYAT, KDV_ORANI, TEKLIF_KUR, "
    "TEKLIF_PARA_BIRIMI) VALUES (611, 401, 1, 'Vida', 12, 'Adet', 0.4825, 20, 50, 'EUR')"_s,
    u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, SIRA, STOK_ADI, MIKTAR, BIRIM, BIRIM_FIYAT, KDV_ORANI, TEKLIF_KUR, "
    "TEKLIF_PARA_BIRIMI) VALUES (612, 401, 2, 'Montaj', 1, 'Adet', 994.21, 20, 50, 'EUR')"_s,
    u"UPDATE TEKLIF SET SOZLESME_NO = 'SZ-2026/7', SOZLESME_TARIHI = '2026-03-10', ODEME = 'Peşin', "
    "TEKLIFIN_KONUSU = 'Aydınlatma' WHERE ID = 401"_s,
    u"UPDATE REHBER SET ADRES_1 = 'Atatürk Cad. No: 5', IL = 'İzmir', ILCE = 'Konak', VERGI_DAIRESI = 'Konak', "
    "VERGI_NO = '1234567890' WHERE ID = 1"_s,
    u"INSERT INTO ODEME_PLANI (ID, TEKLIF_ID, ACIKLAMA, ISLEM_SEKLI, TUTAR, VADE_TARIHI) "
    "VALUES (801, 401, 'SENET 1.TAKSİT', 'SENET', 400, '2026-04-01')"_s,
    u"INSERT INTO ODEME_PLANI (ID, TEKLIF_ID, ACIKLAMA, ISLEM_SEKLI, TUTAR, VADE_TARIHI) "
    "VALUES (802, 401, 'SENET 2.TAKSİT', 'SENET', 400, '2026-05-01')"_s,
    u"INSERT INTO ODEME_PLANI (ID, TEKLIF_ID, ACIKLAMA, ISLEM_SEKLI, TUTAR, VADE_TARIHI) "
    "VALUES (803, 401, 'SENET 3.TAKSİT', 'SENET', 400, '2026-06-01')"_s,
    u"INSERT INTO SIPARIS (ID, ISLEM_TIPI, EVRAK_NO, TARIH, CARI_KART_ID, PARA_BIRIMI, UYGULANAN_KUR, KAPANDI, "
    "SATIS_TEMSILCISI) VALUES (501, 1, 'S-501', '2026-03-04', 2, 'TL', 1, '1', 'Ayşe Demir')"_s,
    u"INSERT INTO SIPARIS_SATIR (ID, SIPARIS_ID, SIRA, STOK_ADI, MIKTAR, BIRIM, BIRIM_FIYAT, KDV_ORANI, SIPARIS_KUR, "
    "SIPARIS_PARA_BIRIMI) VALUES (511, 501, 1, 'Priz', 3, 'Adet', 12.5, 20, 1, 'TL')"_s,
    u"INSERT INTO SIPARIS_SATIR (ID, SIPARIS_ID, SIRA, STOK_ADI, MIKTAR, BIRIM, BIRIM_FIYAT, KDV_ORANI, SIPARIS_KUR, "
    "SIPARIS_PARA_BIRIMI) VALUES (512, 501, 2, 'Anahtar', 2, 'Adet', 3, 20, 1, 'TL')"_s,
};

// The standard layouts of the source tree as the document templates, and the contract
// beside the program as the build lays it.
void useShippedLayouts(kvtest::QuotationSession &s)
{
    const QString folder = kvtest::sourceDir() + u"/Rapor"_s;
    s.sql(u"INSERT INTO SABLON (ID, ACIKLAMA, DOSYA_YOLU, ISLEM_YERI, SORGU_GRUP) VALUES "
          "(GEN_ID(GEN_SABLON_ID, 1), 'Standart', '%1/Standart_Teklif.fr3', 1, 0)"_s.arg(folder));
    s.sql(u"INSERT INTO SABLON (ID, ACIKLAMA, DOSYA_YOLU, ISLEM_YERI, SORGU_GRUP) VALUES "
          "(GEN_ID(GEN_SABLON_ID, 1), 'Standart', '%1/Standart_Siparis.fr3', 2, 0)"_s.arg(folder));
    QDir().mkpath(s.fixture.programFolder() + u"/Rapor"_s);
    QFile::copy(folder + u"/Sozlesme.fr3"_s, s.fixture.programFolder() + u"/Rapor/Sozlesme.fr3"_s);
}

// The text of the preview a print showed, and what the preview noted about the layout
// (unknown names, fields the data lacks): nothing, for the shipped layouts.
QString s_notes;
std::function<int(QDialog *)> capturePreview(QString &text, const QString &folder)
{
    return [&text, folder](QDialog *d) -> int {
        if (auto *w = qobject_cast<kv::TFrm_Sablon *>(d)) {
            w->yazdir();
            return 0;
        }
        if (auto *p = qobject_cast<kv::report::PreviewWindow *>(d)) {
            text = pdfText(*p->report(), folder);
            s_notes += p->notesLabel()->text();
        }
        return 1;
    };
}

// "Yazdır" of an open editor, then "Yazdır" of its template window: the previewed text.
template <typename Editor> QString printFromEditor(Editor *e, const QString &folder)
{
    QString text;
    kvtest::s_other = capturePreview(text, folder);
    e->yazdir();
    return text;
}

// "Sözleşme Yazdır" of an open editor: the previewed text.
template <typename Editor> QString contractFromEditor(Editor *e, const QString &folder)
{
    QString text;
    kvtest::s_other = capturePreview(text, folder);
    e->sozlesme(false);
    return text;
}

// The standard layouts' line: its number, code, name, quantity, unit, unit price, the
// discounts if any, the VAT rate and the amount.
const QRegularExpression kPrintedLine(
    uR"(^\s*\d+\s+STK-\d+\s+.*?\s([\d.]+,\d+)\s+\S+\s+([\d.]+,\d+)\s+(?:([\d,+]+)\s+)?\d+\s+([\d.]+,\d\d)\s*$)"_s);

double number(QString text)
{
    return text.remove(u'.').replace(u',', u'.').toDouble();
}

// Every line of a printed standard document adds up as printed: the quantity times the
// unit price, less the discounts, is the printed amount to the cent. How many lines.
int linesAddingUp(const QString &text)
{
    int lines = 0;
    for (const QString &l : text.split(u'\n')) {
        const QRegularExpressionMatch m = kPrintedLine.match(l);
        if (!m.hasMatch())
            continue;
        double amount = number(m.captured(1)) * number(m.captured(2));
        for (const QString &d : m.captured(3).split(u'+', Qt::SkipEmptyParts))
            amount *= 1 - number(d) / 100;
        if (kv::formatNumber(amount, u",0.00"_s) != m.captured(4)) {
            qWarning().noquote() << "adds up to" << kv::formatNumber(amount, u",0.00"_s) << ":" << l;
            return -1;
        }
        ++lines;
    }
    return lines;
}

// Every expected text is in text, each reported on its own.
void expectTexts(const QString &text, const QStringList &expected)
{
    for (const QString &e : expected)
        QVERIFY2(text.contains(e), qPrintable(u"«"_s + e + u"» yok:\n"_s + text));
}

// The order of "Satır Ürün X" texts in the printed text.
QString lineOrder(const QString &text)
{
    QString out;
    for (const QString &l : text.split(u'\n'))
        if (const int i = l.indexOf(u"Satır Ürün "_s); i >= 0)
            out += l.mid(i + 11, 1);
    return out;
}

} // namespace

class TestSablon : public QObject
{
    Q_OBJECT

    struct Session : kvtest::QuotationSession
    {
        QTemporaryDir folder;
        Session() : kvtest::QuotationSession(u"yonetici"_s, kPrintData) {}
    };

    // Opens the template window as the quotation editor does, on quotation 401.
    static void openQuotation(bool view = false)
    {
        kv::teklif::openHeader(401, {});
        kv::teklif::openDetails();
        Q_UNUSED(view);
    }

    static kv::Dataset *templates() { return dm()->Tbl_Sablon; }

private Q_SLOTS:
    void initTestCase()
    {
        kv::Frm_DataModule_Firma = new kv::TFrm_DataModule_Firma(this);
        kv::Frm_DataModule = new kv::TFrm_DataModule(this);
    }

    // Adding, copying and deleting templates; "Vazgeç" leaves nothing; the record window
    // refuses an empty name, then an empty path; each kind sees only its own templates.
    void templateCommands()
    {
        Session s;
        openQuotation();
        kv::TFrm_Sablon w(kv::yazdir::Teklif, kv::TFrm_Sablon::EditDocument);
        QCOMPARE(templates()->rowCount(), 0);

        // "Şablon Ekle" then "Vazgeç": no row.
        kv::ui::ModalOpener::setHook([](QDialog *d) {
            auto *r = qobject_cast<kv::TFrm_Sablon_Kayit *>(d);
            r->vazgec();
            return 0;
        });
        w.sablonEkle();
        QCOMPARE(templates()->rowCount(), 0);
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM SABLON"_s).toInt(), 0);

        // Name and path are required, in this order; then it is stored.
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            auto *r = qobject_cast<kv::TFrm_Sablon_Kayit *>(d);
            r->kaydet();
            const bool nameFirst = s.dialogs.last()->text == u"Şablon adı girişi boş bırakılamaz !"_s;
            r->nameEdit()->setText(u"Gruplu"_s);
            r->nameEdit()->setModified(true);
            Q_EMIT r->nameEdit()->editingFinished();
            r->kaydet();
            const bool pathNext = s.dialogs.last()->text == u"Dosya yolu boş bırakılamaz !"_s;
            // Cancelling the file dialog keeps what is there.
            s.dialogs.answers = {QString()};
            r->gozat();
            s.dialogs.answers = {u"/tmp/gruplu.fr3"_s};
            r->gozat();
            r->orderBox()->setCurrentIndex(1);
            Q_EMIT r->orderBox()->activated(1);
            r->kaydet();
            return nameFirst && pathNext ? 1 : 0;
        });
        w.sablonEkle();
        QCOMPARE(s.committed(u"SELECT ACIKLAMA || '|' || DOSYA_YOLU || '|' || ISLEM_YERI || '|' || SORGU_GRUP "
                             "FROM SABLON"_s)
                     .toString(),
                 u"Gruplu|/tmp/gruplu.fr3|1|1"_s);
        QCOMPARE(w.grid()->cellText(0, u"SORGU_GRUP"_s), u"Ürün Grubu"_s);
        QCOMPARE(w.pathLabel()->text(), u"/tmp/gruplu.fr3"_s);

        // "Kopyala" then "Vazgeç" changes nothing; then "Kopyala" and "Kaydet" adds one.
        kv::ui::ModalOpener::setHook([](QDialog *d) {
            qobject_cast<kv::TFrm_Sablon_Kayit *>(d)->vazgec();
            return 0;
        });
        w.kopyala();
        QCOMPARE(templates()->rowCount(), 1);
        kv::ui::ModalOpener::setHook([](QDialog *d) {
            qobject_cast<kv::TFrm_Sablon_Kayit *>(d)->kaydet();
            return 1;
        });
        w.kopyala();
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM SABLON WHERE ACIKLAMA = 'Gruplu' AND SORGU_GRUP = 1"_s).toInt(), 2);
        kv::ui::ModalOpener::setHook({});

        // Deleting: asked first, committed at once; an empty list says so.
        s.dialogs.answers = {false};
        w.sablonSil();
        QCOMPARE(templates()->rowCount(), 2);
        s.dialogs.answers = {true, true};
        w.sablonSil();
        w.sablonSil();
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM SABLON"_s).toInt(), 0);
        s.dialogs.records.clear();
        w.sablonSil();
        QVERIFY(s.said(u"Uyarı"_s, u"Silinecek kayıt bulunamadı !"_s, kv::ui::Icon::Warning));
        w.reject();

        // An order template is not offered for quotations, and "Şablon Ekle" of the order
        // window makes order templates.
        s.sql(u"INSERT INTO SABLON (ID, ACIKLAMA, DOSYA_YOLU, ISLEM_YERI, SORGU_GRUP) "
              "VALUES (GEN_ID(GEN_SABLON_ID, 1), 'Sipariş', '/tmp/s.fr3', 2, 0)"_s);
        kv::TFrm_Sablon quotations(kv::yazdir::Teklif, kv::TFrm_Sablon::EditDocument);
        QCOMPARE(templates()->rowCount(), 0);
        quotations.reject();
        kv::TFrm_Sablon orders(kv::yazdir::Siparis, kv::TFrm_Sablon::EditDocument);
        QCOMPARE(templates()->rowCount(), 1);
        QCOMPARE(kv::TFrm_Sablon::belgeTuru(), 2);
        kv::ui::ModalOpener::setHook([](QDialog *d) {
            auto *r = qobject_cast<kv::TFrm_Sablon_Kayit *>(d);
            r->nameEdit()->setText(u"Sipariş 2"_s);
            r->nameEdit()->setModified(true);
            Q_EMIT r->nameEdit()->editingFinished();
            r->pathEdit()->setText(u"/tmp/s2.fr3"_s);
            r->pathEdit()->setModified(true);
            Q_EMIT r->pathEdit()->editingFinished();
            r->kaydet();
            return 1;
        });
        orders.sablonEkle();
        kv::ui::ModalOpener::setHook({});
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM SABLON WHERE ISLEM_YERI = 2"_s).toInt(), 2);
        orders.reject();
        QCOMPARE(kv::TFrm_Sablon::belgeTuru(), 0);
    }

    // Each SORGU_GRUP orders the printed lines its way; equal keys keep SIRA order; a
    // value outside 0..4 leaves the database's order. The title shows Yazi_Doviz.
    void linesInTheTemplatesOrder_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Standart") << 0 << u"ABCDE"_s;
        QTest::newRow("Ürün Grubu") << 1 << u"BDACE"_s;  // Aydınlatma, Bağlantı, Genel
        QTest::newRow("Para Birimi") << 2 << u"BECAD"_s; // EUR, TL, USD
        QTest::newRow("Marka") << 3 << u"CEBDA"_s;       // Alfa, Beta, Zeta
        QTest::newRow("Model") << 4 << u"CDABE"_s;       // M1, M2, M3, M4
    }
    void linesInTheTemplatesOrder()
    {
        QFETCH(int, order);
        QFETCH(QString, expected);
        Session s;
        addLines();
        s.sql(u"INSERT INTO SABLON (ID, ACIKLAMA, DOSYA_YOLU, ISLEM_YERI, SORGU_GRUP) VALUES "
              "(GEN_ID(GEN_SABLON_ID, 1), 'Deneme', '%1', 1, %2)"_s.arg(writeLinesLayout(s.folder.path()))
                  .arg(order));
        openQuotation();
        kv::TFrm_Sablon w(kv::yazdir::Teklif, kv::TFrm_Sablon::EditDocument);
        QString text;
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            if (auto *p = qobject_cast<kv::report::PreviewWindow *>(d))
                text = pdfText(*p->report(), s.folder.path());
            return 1;
        });
        w.yazdir();
        kv::ui::ModalOpener::setHook({});
        QCOMPARE(lineOrder(text), expected);
        QVERIFY2(text.contains(u"Teklif No: T-401"_s), qPrintable(text));
        // The variable is answered whatever its case in the layout.
        QVERIFY2(text.contains(u"/ zero %00"_s), qPrintable(text));
        w.reject();
    }

    // Every print binds the signed-in company (Fr_Firma) and user (Fr_Kase): that
    // user's row only, and no password column, so no layout prints another user or any
    // hash; the company's name and tax number print.
    void companyAndSignedInUserPrint()
    {
        Session s;
        s.fixture.registrySql(u"UPDATE FIRMA_TANIM SET UNVANI = 'Işık Enerji A.Ş.', VERGI_NO = '9876543210'"_s);
        const QString layout = s.folder.path() + u"/kase.fr3"_s;
        QFile f(layout);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<TfrxReport Version=\"6.0\">\n"
            "  <TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">\n"
            "    <TfrxReportTitle Name=\"ReportTitle1\" Left=\"0\" Top=\"0\" Width=\"718\" Height=\"40\">\n"
            "      <TfrxMemoView Name=\"Firma\" Left=\"0\" Top=\"0\" Width=\"700\" Height=\"20\" Text=\"Firma: [Fr_Firma.&#34;UNVANI&#34;] VN [Fr_Firma.&#34;VERGI_NO&#34;]\"/>\n"
            "    </TfrxReportTitle>\n"
            "    <TfrxMasterData Name=\"MasterData1\" Left=\"0\" Top=\"50\" Width=\"718\" Height=\"20\" DataSetName=\"Fr_Kase\">\n"
            "      <TfrxMemoView Name=\"Kase\" Left=\"0\" Top=\"0\" Width=\"700\" Height=\"20\" Text=\"Kullanıcı: [Fr_Kase.&#34;KULLANICI_ADI&#34;] şifre=[Fr_Kase.&#34;SIFRE&#34;];\"/>\n"
            "    </TfrxMasterData>\n"
            "  </TfrxReportPage>\n"
            "</TfrxReport>\n");
        f.close();
        s.sql(u"INSERT INTO SABLON (ID, ACIKLAMA, DOSYA_YOLU, ISLEM_YERI, SORGU_GRUP) VALUES "
              "(GEN_ID(GEN_SABLON_ID, 1), 'Kaşe', '%1', 1, 0)"_s.arg(layout));
        openQuotation();
        kv::TFrm_Sablon w(kv::yazdir::Teklif, kv::TFrm_Sablon::EditDocument);
        QString text;
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            if (auto *p = qobject_cast<kv::report::PreviewWindow *>(d))
                text = pdfText(*p->report(), s.folder.path());
            return 1;
        });
        w.yazdir();
        kv::ui::ModalOpener::setHook({});
        w.reject();
        QVERIFY2(text.contains(u"Firma: Işık Enerji A.Ş. VN 9876543210"_s), qPrintable(text));
        QCOMPARE(text.count(u"Kullanıcı: "_s), 1); // one row: the signed-in user
        QVERIFY2(text.contains(u"Kullanıcı: yonetici şifre=;"_s), qPrintable(text));
        QVERIFY(!text.contains(u"$argon2"_s));
        const auto stamp = kv::yazdir::engine().source(u"Fr_Kase"_s);
        QVERIFY(stamp && !stamp->hasField(u"SIFRE"_s));
    }

    // A new quotation whose number someone saved meanwhile is renumbered before printing,
    // silently, inside the editor's transaction.
    void numberCheckBeforePrinting()
    {
        Session s;
        s.sql(u"INSERT INTO SABLON (ID, ACIKLAMA, DOSYA_YOLU, ISLEM_YERI, SORGU_GRUP) VALUES "
              "(GEN_ID(GEN_SABLON_ID, 1), 'Deneme', '%1', 1, 0)"_s.arg(writeLinesLayout(s.folder.path())));
        QString printed, kept;
        const int r = kvtest::withEditor([] { kv::teklif::teklifEkle(nullptr, 1); },
                                         [&](kv::TFrm_Teklif *e) {
                                             const QString proposed = dm()->Tbl_Teklif->value(u"EVRAK_NO"_s).toString();
                                             // Another user saves a quotation under the same number.
                                             fb::Attachment other;
                                             other.attach(kvtest::embedded(s.fixture.companyPath()));
                                             fb::Transaction tr(other);
                                             fb::executeImmediate(tr, u"INSERT INTO TEKLIF (ID, EVRAK_NO) VALUES "
                                                                      "(9001, '%1')"_s.arg(proposed));
                                             // ... and its program advances the counter, as a save does.
                                             fb::executeImmediate(tr, u"UPDATE TANIMLAR SET TEKLIF_NO = '%1'"_s.arg(
                                                                          dm()->teklifNumbering().pending()));
                                             tr.commit();
                                             kvtest::s_other = [&](QDialog *d) -> int {
                                                 if (auto *w = qobject_cast<kv::TFrm_Sablon *>(d)) {
                                                     w->yazdir();
                                                     return 0;
                                                 }
                                                 if (auto *p = qobject_cast<kv::report::PreviewWindow *>(d))
                                                     printed = pdfText(*p->report(), s.folder.path());
                                                 return 1;
                                             };
                                             e->yazdir();
                                             kept = dm()->Tbl_Teklif->value(u"EVRAK_NO"_s).toString();
                                             QVERIFY(kept != proposed);
                                             QVERIFY2(printed.contains(u"Teklif No: "_s + kept), qPrintable(printed));
                                             QVERIFY(s.dialogs.texts().isEmpty()); // no message
                                             e->kaydet();
                                         });
        QCOMPARE(r, int(QDialog::Accepted));
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM TEKLIF WHERE EVRAK_NO = '%1'"_s.arg(kept)).toInt(), 1);
    }

    // The standard template of the program prints the quotation, its lines, totals, the
    // total in words and the representative; every shipped layout loads.
    void shippedLayouts()
    {
        Session s;
        addLines();
        s.sql(u"UPDATE TEKLIF_SATIR SET BIRIM_FIYAT = 100, KDV_ORANI = 20 WHERE TEKLIF_ID = 401"_s);
        s.fixture.registrySql(u"UPDATE FIRMA_TANIM SET VERGI_DAIRESI = 'Vergi Dairem'"_s);
        const QString folder = kvtest::sourceDir() + u"/Rapor"_s;
        for (const QString &name : {u"Standart_Teklif.fr3"_s, u"Teklif_Listesi.fr3"_s, u"Sozlesme.fr3"_s,
                                    u"Randevu.fr3"_s, u"Gorev.fr3"_s, u"Cagri.fr3"_s}) {
            QString error;
            QVERIFY2(kv::yazdir::engine().load(folder + u'/' + name, &error), qPrintable(error));
            QVERIFY2(!kv::yazdir::engine().fileName().isEmpty(), qPrintable(name));
        }
        s.sql(u"INSERT INTO SABLON (ID, ACIKLAMA, DOSYA_YOLU, ISLEM_YERI, SORGU_GRUP) VALUES "
              "(GEN_ID(GEN_SABLON_ID, 1), 'Standart', '%1/Standart_Teklif.fr3', 1, 0)"_s.arg(folder));
        openQuotation();
        kv::TFrm_Sablon w(kv::yazdir::Teklif, kv::TFrm_Sablon::ViewDocument);
        QString text;
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            if (auto *p = qobject_cast<kv::report::PreviewWindow *>(d))
                text = pdfText(*p->report(), s.folder.path());
            return 1;
        });
        w.yazdir();
        kv::ui::ModalOpener::setHook({});
        w.reject();
        for (const QString &expected :
             {u"FİYAT TEKLİFİ"_s, u"Işık Elektrik"_s, u"T-401"_s, u"02.03.2026"_s, u"Ürün C"_s, u"600,00"_s,
              u"Yalnız: AltıYüz Euro"_s, u"Sistem Yöneticisi"_s, u"Sayfa 1 / "_s, u"Vergi Dairem V.D."_s})
            QVERIFY2(text.contains(expected), qPrintable(expected + u"\n"_s + text));
    }

    // "Listeyi Yazdır": the quotations the page shows, after its filter, in the query's order.
    void quotationListPrint()
    {
        Session s;
        s.sql(u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, REVIZYON, EVRAK_NO, TARIH, CARI_KART_ID, TEKLIF_SON_DURUM) "
              "VALUES (402, 1, 0, 'T-402', '2026-03-01', 2, 'BEKLEMEDE')"_s);
        s.sql(u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, REVIZYON, EVRAK_NO, TARIH, CARI_KART_ID, TEKLIF_SON_DURUM) "
              "VALUES (403, 1, 0, 'T-403', '2026-03-05', 2, 'BEKLEMEDE')"_s);
        QDir().mkpath(kv::ProgramFolder::path() + u"/Rapor"_s);
        QFile::copy(kvtest::sourceDir() + u"/Rapor/Teklif_Listesi.fr3"_s,
                    kv::ProgramFolder::path() + u"/Rapor/Teklif_Listesi.fr3"_s);
        kv::TFrm_Ana_Form main;
        kv::yazdir::registerOpeners([&] { return main.grid(kv::TFrm_Ana_Form::PageTeklif); });
        main.show();
        kv::ui::DataGrid *grid = main.grid(kv::TFrm_Ana_Form::PageTeklif);
        grid->setFilterText(u"UNVANI"_s, u"Çınar"_s);
        grid->applyFiltersNow();
        grid->sortBy(u"EVRAK_NO"_s, Qt::DescendingOrder);
        QString text;
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            if (auto *p = qobject_cast<kv::report::PreviewWindow *>(d))
                text = pdfText(*p->report(), s.folder.path());
            return 1;
        });
        main.action(u"Listeyi Yazdır/Yazdır"_s)->trigger();
        kv::ui::ModalOpener::setHook({});
        QVERIFY2(!text.contains(u"T-401"_s), qPrintable(text)); // filtered out
        const qsizetype a = text.indexOf(u"T-402"_s), b = text.indexOf(u"T-403"_s);
        QVERIFY2(a >= 0 && b > a, qPrintable(text)); // the query's order, not the grid's sort
        QVERIFY2(text.contains(u"Teklif sayısı: 2"_s), qPrintable(text));
        main.close();
    }

    // One program run prints an order, then a quotation, then the quotation's contract,
    // each from its editor: every print reads its own document's lines (the order's
    // statement does not stay for the quotation), with its own amount in words.
    void orderThenQuotationThenContract()
    {
        Session s;
        for (const QString &sql : kDocumentData)
            s.sql(sql);
        useShippedLayouts(s);
        const QString folder = s.folder.path();
        s_notes.clear();
        QString order, quotation, contract;
        kvtest::withEditor<kv::TFrm_Siparis>([] { kv::siparis::siparisAc(nullptr, 501, false); },
                                             [&](kv::TFrm_Siparis *e) { order = printFromEditor(e, folder); });
        QVERIFY2(s.dialogs.texts().isEmpty(), qPrintable(s.dialogs.records.value(0).details));
        kvtest::withEditor([] { kv::teklif::teklifAc(nullptr, 401, {}, false); }, [&](kv::TFrm_Teklif *e) {
            quotation = printFromEditor(e, folder);
            contract = contractFromEditor(e, folder);
        });
        QVERIFY2(s.dialogs.texts().isEmpty(), qPrintable(s.dialogs.records.value(0).details));

        expectTexts(order, {u"SİPARİŞ FORMU"_s, u"S-501"_s, u"Çınar Yapı"_s, u"Priz"_s, u"Anahtar"_s, u"12,50"_s,
                            u"37,50"_s, u"52,20 TL"_s, u"Yalnız: Elliİki Türk Lirası Yirmi Kuruş"_s});
        QVERIFY2(!order.contains(u"Vida"_s), qPrintable(order));
        expectTexts(quotation, {u"FİYAT TEKLİFİ"_s, u"T-401"_s, u"Vida"_s, u"Montaj"_s, u"1.200,00 EUR"_s,
                                u"Yalnız: BinİkiYüz Euro"_s});
        QVERIFY2(!quotation.contains(u"Priz"_s), qPrintable(quotation));
        expectTexts(contract,
                    {u"SATIŞ SÖZLEŞMESİ"_s, u"Vida"_s, u"Montaj"_s, u"1.200,00 EUR"_s, u"SENET 3.TAKSİT"_s});
        QVERIFY2(!contract.contains(u"Priz"_s), qPrintable(contract));
        QVERIFY2(s_notes.isEmpty(), qPrintable(s_notes));
    }

    // The contract names the parties and itself: the buyer by the customer's own title and
    // address when no billing ones are given, the contract's number and date, and the
    // payment by the plan it prints rather than the terms typed before the plan was made.
    void contractPartiesNumberAndPayment()
    {
        Session s;
        for (const QString &sql : kDocumentData)
            s.sql(sql);
        useShippedLayouts(s);
        s_notes.clear();
        QString contract;
        kvtest::withEditor([] { kv::teklif::teklifAc(nullptr, 401, {}, false); },
                           [&](kv::TFrm_Teklif *e) { contract = contractFromEditor(e, s.folder.path()); });
        expectTexts(contract, {u"Sözleşme No: SZ-2026/7"_s, u"Tarih: 10.03.2026"_s, u"Işık Elektrik"_s,
                               u"Atatürk Cad. No: 5 Konak / İzmir"_s, u"V.D.: Konak"_s, u"1234567890"_s,
                               u"T-401 numaralı teklif kapsamındaki Aydınlatma işinin"_s,
                               u"Ödeme: Yukarıdaki ödeme planına göre, 3 ödemede, toplam 1.200,00 EUR"_s});
        QVERIFY2(!contract.contains(u"Peşin"_s), qPrintable(contract));

        // An order's contract, its number and date typed in the editor and not yet saved:
        // the order's own customer, subject and payment terms, its own kind named.
        s.sql(u"UPDATE SIPARIS SET SIPARIS_KONUSU = 'Pano montajı', ODEME = '30 gün vadeli' WHERE ID = 501"_s);
        kvtest::withEditor<kv::TFrm_Siparis>([] { kv::siparis::siparisAc(nullptr, 501, false); },
                                             [&](kv::TFrm_Siparis *e) {
                                                 kvtest::typeInto(e->findChild<QLineEdit *>(u"SOZLESME_NO"_s),
                                                                  u"SZ-2026/8"_s);
                                                 kvtest::typeInto(e->findChild<QWidget *>(u"SOZLESME_TARIHI"_s),
                                                                  u"11.03.2026"_s);
                                                 contract = contractFromEditor(e, s.folder.path());
                                             });
        expectTexts(contract, {u"Sözleşme No: SZ-2026/8"_s, u"Tarih: 11.03.2026"_s, u"Çınar Yapı"_s,
                               u"S-501 numaralı sipariş kapsamındaki Pano montajı işinin"_s, u"52,20 TL"_s,
                               u"Ödeme: 30 gün vadeli"_s});
        QVERIFY2(s_notes.isEmpty(), qPrintable(s_notes));

        // Billing title and address, when the customer has them, are the buyer's.
        s.sql(u"UPDATE REHBER SET FATURA_UNVANI = 'Işık Elektrik Taahhüt A.Ş.', FATURA_ADRESI = 'Cumhuriyet "
              "Bulvarı 12', FATURA_ADRES_DEVAMI = 'Alsancak / İzmir' WHERE ID = 1"_s);
        // Without a plan the typed terms are the payment.
        s.sql(u"DELETE FROM ODEME_PLANI"_s);
        kvtest::withEditor([] { kv::teklif::teklifAc(nullptr, 401, {}, false); },
                           [&](kv::TFrm_Teklif *e) { contract = contractFromEditor(e, s.folder.path()); });
        expectTexts(contract, {u"Işık Elektrik Taahhüt A.Ş."_s, u"Cumhuriyet Bulvarı 12 Alsancak / İzmir"_s,
                               u"Ödeme: Peşin"_s});
        QVERIFY2(!contract.contains(u"Atatürk Cad."_s), qPrintable(contract));
    }

    // A printed line adds up as printed: the unit price with the decimals it has (at least
    // two, at most four), beside its amount, on the quotation, the order and the contract.
    void printedLinesAddUp()
    {
        Session s;
        for (const QString &sql : kDocumentData)
            s.sql(sql);
        useShippedLayouts(s);
        const QString folder = s.folder.path();
        QString quotation, contract, order;
        kvtest::withEditor([] { kv::teklif::teklifAc(nullptr, 401, {}, false); }, [&](kv::TFrm_Teklif *e) {
            quotation = printFromEditor(e, folder);
            contract = contractFromEditor(e, folder);
        });
        kvtest::withEditor<kv::TFrm_Siparis>([] { kv::siparis::siparisAc(nullptr, 501, false); },
                                             [&](kv::TFrm_Siparis *e) { order = printFromEditor(e, folder); });
        // One printed line: its quantity, unit price and amount, in this order.
        const auto line = [](const QString &text, const QString &name) {
            for (const QString &l : text.split(u'\n'))
                if (l.contains(name))
                    return l.simplified();
            return QString();
        };
        for (const QString &text : {quotation, contract}) {
            QVERIFY2(QRegularExpression(u"Vida .*12,00 Adet 0,4825 .*5,79$"_s).match(line(text, u"Vida"_s)).hasMatch(),
                     qPrintable(text));
            QVERIFY2(QRegularExpression(u"Montaj .*1,00 Adet 994,21 .*994,21$"_s)
                         .match(line(text, u"Montaj"_s))
                         .hasMatch(),
                     qPrintable(text));
        }
        QVERIFY2(QRegularExpression(u"Priz .*3,00 Adet 12,50 .*37,50$"_s).match(line(order, u"Priz"_s)).hasMatch(),
                 qPrintable(order));
        QVERIFY2(QRegularExpression(u"Anahtar .*2,00 Adet 3,00 .*6,00$"_s).match(line(order, u"Anahtar"_s)).hasMatch(),
                 qPrintable(order));
    }

    // On the setup tool's demo data, the standard quotation and order and the quotation's
    // contract (a number, a date and a plan of three installments drawn up for it) print
    // their totals and amounts in words as the documents hold them, and every printed line
    // adds up as printed. With KV_README_SCREENSHOTS naming a folder, the first page of
    // each (both of the contract) is written there as the README's pictures:
    // KV_README_SCREENSHOTS=docs/img QT_QPA_PLATFORM=offscreen build/tests/test_sablon demoDocumentsAsPrinted
    void demoDocumentsAsPrinted()
    {
        // A fixed day, so that the pictures are the same on every machine.
        kv::Clock::set(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
        kvtest::TempFolder tmp;
        kv::ProgramFolder::setOverride(tmp.file(u"program"_s));
        const auto restore = qScopeGuard([] {
            kv::Clock::set({});
            kv::ProgramFolder::setOverride(QString());
        });
        QDir().mkpath(kv::yazdir::layoutFolder());
        for (const QString &f : {u"Standart_Teklif.fr3"_s, u"Standart_Siparis.fr3"_s, u"Sozlesme.fr3"_s})
            QVERIFY(QFile::copy(kvtest::sourceDir() + u"/Rapor/"_s + f, kv::yazdir::layoutFolder() + u'/' + f));
        kv::DataFolderSetup setup;
        setup.dataFolder = tmp.file(u"veri"_s);
        setup.adminPassword = u"Demo-1234"_s;
        setup.demoData = true;
        const kv::DataFolderSetup::Result r = setup.run();
        kv::DbSettings db;
        db.dataFolder = setup.dataFolder;
        kv::Frm_DataModule_Firma->connectTo(db);
        kv::Frm_DataModule_Firma->Tbl_Firmalar->open();
        kv::Frm_DataModule_Firma->Tbl_Kullanicilar->open();
        QVERIFY(kv::Frm_DataModule_Firma->Tbl_Kullanicilar->locate(u"KULLANICI_ADI"_s, u"yonetici"_s));
        kv::Frm_DataModule->connectTo(db, r.dataYol);
        const auto disconnect = qScopeGuard([] {
            kv::Frm_DataModule->disconnect();
            kv::Frm_DataModule_Firma->disconnect();
        });
        dm()->Tbl_Tanimlar->open();
        const auto sql = [](const QString &statement) {
            fb::Statement st(dm()->IBDatabase, dm()->IBTransaction, statement);
            st.execute();
            dm()->IBTransaction.commitRetaining();
        };
        const auto scalar = [](const QString &statement) {
            fb::Statement st(dm()->IBDatabase, dm()->IBTransaction, statement);
            st.open();
            return st.fetch() ? st.value(0) : QVariant();
        };
        const QVariant quotation = scalar(u"SELECT ID FROM TEKLIF WHERE EVRAK_NO = '000002'"_s);
        const QVariant order = scalar(u"SELECT ID FROM SIPARIS WHERE EVRAK_NO = '000001'"_s);
        // The contract as its clerk draws it up: its number and date, the total in three
        // installments (the last one takes the rounding).
        const int id = quotation.toInt();
        const double total = scalar(u"SELECT GENEL_TOPLAM FROM TEKLIF WHERE ID = %1"_s.arg(id)).toDouble();
        const double part = std::round(total / 3 * 100) / 100;
        sql(u"UPDATE TEKLIF SET SOZLESME_NO = 'SZ-2026/014', SOZLESME_TARIHI = '2026-06-15' WHERE ID = %1"_s.arg(id));
        for (int k = 1; k <= 3; ++k)
            sql(u"INSERT INTO ODEME_PLANI (ID, TEKLIF_ID, TARIH, VADE_TARIHI, ACIKLAMA, ISLEM_SEKLI, TUTAR) VALUES "
                "(GEN_ID(GEN_ODEME_PLANI_ID, 1), %1, '2026-06-15', '%2', 'SENET %3.TAKSİT', 'SENET', %4)"_s
                    .arg(id)
                    .arg(QDate(2026, 6 + k, 15).toString(Qt::ISODate))
                    .arg(k)
                    .arg(k < 3 ? part : total - 2 * part, 0, 'f', 2));

        const QString folder = qEnvironmentVariable("KV_README_SCREENSHOTS");
        // The preview of a print as PDF, its text, and its first pages as pictures.
        const auto printed = [&](const std::function<void()> &print, const QString &picture, int pages = 1) {
            QString text;
            const QString pdf = tmp.file(picture + u".pdf"_s);
            kv::ui::ModalOpener::setHook([&](QDialog *d) {
                if (auto *p = qobject_cast<kv::report::PreviewWindow *>(d)) {
                    QString error;
                    if (p->report()->exportPdf(pdf, &error)) {
                        QProcess pt;
                        pt.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
                        pt.waitForFinished(30000);
                        text = QString::fromUtf8(pt.readAllStandardOutput());
                        if (!p->notesLabel()->text().isEmpty())
                            text += u"\nNOT: "_s + p->notesLabel()->text();
                    }
                }
                return 1;
            });
            print();
            kv::ui::ModalOpener::setHook({});
            for (int page = 1; !folder.isEmpty() && page <= pages; ++page)
                QProcess::execute(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"80"_s, u"-f"_s, QString::number(page), u"-l"_s,
                                                 QString::number(page), u"-singlefile"_s, pdf,
                                                 u"%1/%2_%3"_s.arg(folder, picture).arg(page)});
            return text;
        };
        const auto totalOf = [](kv::Dataset *h) -> QString {
            return kv::formatNumber(h->value(u"GENEL_TOPLAM"_s).toDouble(), u",0.00"_s) + u' ' +
                   h->value(u"PARA_BIRIMI"_s).toString();
        };

        kv::teklif::openHeader(quotation, scalar(u"SELECT REVIZYON_ID FROM TEKLIF WHERE ID = %1"_s.arg(id)));
        kv::teklif::openDetails();
        const QString quotationText = printed(
            [] {
                kv::yazdir::prepareDocument(kv::yazdir::Teklif, 0, true);
                kv::yazdir::preview(nullptr, kv::yazdir::layoutFolder() + u"/Standart_Teklif.fr3"_s);
            },
            u"teklif_sayfa"_s);
        const QString contractText =
            printed([] { kv::yazdir::sozlesme(nullptr, false, kv::yazdir::Teklif); }, u"sozlesme_sayfa"_s, 2);
        const QString quotationTotal = totalOf(dm()->Tbl_Teklif);
        kv::documents::openHeaderRow(dm()->Tbl_Siparis, u"SIPARIS"_s, order);
        kv::siparis::openDetails();
        const QString orderText = printed(
            [] {
                kv::yazdir::prepareDocument(kv::yazdir::Siparis, 0, true);
                kv::yazdir::preview(nullptr, kv::yazdir::layoutFolder() + u"/Standart_Siparis.fr3"_s);
            },
            u"siparis_sayfa"_s);

        expectTexts(quotationText, {u"FİYAT TEKLİFİ"_s, u"000002"_s, quotationTotal, u"Yalnız: "_s});
        expectTexts(orderText, {u"SİPARİŞ FORMU"_s, u"000001"_s, totalOf(dm()->Tbl_Siparis), u"Yalnız: "_s});
        expectTexts(contractText, {u"SATIŞ SÖZLEŞMESİ"_s, u"SZ-2026/014"_s, u"15.06.2026"_s, quotationTotal,
                                   u"3 ödemede, toplam "_s + quotationTotal});
        for (const QString &text : {quotationText, orderText}) {
            QVERIFY2(!QRegularExpression(u"Yalnız: *\n"_s).match(text).hasMatch(), qPrintable(text));
            QVERIFY2(linesAddingUp(text) > 2, qPrintable(text));
            QVERIFY2(!text.contains(u"NOT: "_s), qPrintable(text));
        }
        QVERIFY2(!contractText.contains(u"NOT: "_s), qPrintable(contractText));
    }

    // A template whose file is gone prints an empty report, without a message.
    void missingLayoutPrintsNothing()
    {
        Session s;
        s.sql(u"INSERT INTO SABLON (ID, ACIKLAMA, DOSYA_YOLU, ISLEM_YERI, SORGU_GRUP) VALUES "
              "(GEN_ID(GEN_SABLON_ID, 1), 'Kayıp', '/yok/boyle/bir/dosya.fr3', 1, 0)"_s);
        openQuotation();
        kv::TFrm_Sablon w(kv::yazdir::Teklif, kv::TFrm_Sablon::EditDocument);
        int pages = -1;
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            if (auto *p = qobject_cast<kv::report::PreviewWindow *>(d))
                pages = p->report()->pageCount();
            return 1;
        });
        w.yazdir();
        kv::ui::ModalOpener::setHook({});
        QVERIFY2(pages >= 0, "no preview opened"); // the preview opens, with nothing on it
        QVERIFY(pages <= 1);
        QVERIFY(s.dialogs.texts().isEmpty());
        QVERIFY(kv::yazdir::engine().fileName().isEmpty());
        w.reject();
    }
};

QTEST_MAIN(TestSablon)
#include "test_sablon.moc"
