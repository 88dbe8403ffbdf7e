// The settings window on a real company database.

#include "AppFixture.h"
#include "TestSupport.h"

#include "app/Ana_Form.h"
#include "app/Tanimlar.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"
#include "formats/rtf/RtfReader.h"
#include "formats/rtf/RtfWriter.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"
#include "ui/PictureBox.h"
#include "ui/RichTextEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QLabel>
#include <QTest>
#include <QTextDocument>

using namespace Qt::StringLiterals;

// Runs the settings window against a fresh fixture database in each test and checks what reaches
// the TANIMLAR row. A test starts with a Session, which connects the two shared data modules,
// edits the window through the helpers as a user would, then calls kaydet() or vazgec(). Stored
// values are read back over a second connection, so a value that was posted but not committed
// fails the check; the cancel test also reads the module's own dataset. The data modules are
// globals made once in initTestCase, and no Session works before them.
class TestTanimlar : public QObject
{
    Q_OBJECT

    struct Session
    {
        // Declared first so that it is destroyed last: the destructor body disconnects both
        // modules while the fixture's database files still exist.
        kvtest::AppFixture fixture;
        kv::ui::ScopedScriptedDialogs dialogs;
        // Puts the company module on the user row "yonetici" before the main module connects to
        // the database. Tests declare their Session before the window, so the window is destroyed
        // while the modules are still connected.
        Session()
        {
            kv::DbSettings db;
            db.dataFolder = fixture.dataFolder();
            kv::Frm_DataModule_Firma->connectTo(db);
            kv::Frm_DataModule_Firma->Tbl_Kullanicilar->open();
            kv::Frm_DataModule_Firma->Tbl_Kullanicilar->locate(u"KULLANICI_ADI"_s, u"yonetici"_s);
            kv::Frm_DataModule->connectTo(db, fixture.dataYol());
        }
        ~Session()
        {
            kv::Frm_DataModule->disconnect();
            kv::Frm_DataModule_Firma->disconnect();
        }
        // The settings row as another connection sees it (committed values only).
        QVariant committed(const QString &field) const
        {
            // A new attachment and transaction on each call, so every read sees the latest commit
            // and nothing pending in the modules. With no row in TANIMLAR the result is an invalid
            // QVariant, which also counts as null.
            fb::Attachment att;
            att.attach(kvtest::embedded(fixture.companyPath()));
            fb::Transaction tr(att);
            fb::Statement st(att, tr, u"SELECT * FROM TANIMLAR"_s);
            st.setReadBlobs(true);
            st.open();
            return st.fetch() ? st.value(field) : QVariant();
        }
    };

    // Replaces the whole text by inserting over a selection. Unlike setText(), insert() leaves the
    // field marked as modified and respects its validator and length limit.
    static void type(QLineEdit *e, const QString &text)
    {
        e->selectAll();
        e->insert(text);
    }

    // Setting the index from code does not emit activated(), which Qt keeps for a user's choice,
    // so it is emitted by hand. A missing text fails the test but returns from this helper only;
    // the caller runs on.
    static void choose(QComboBox *c, const QString &text)
    {
        const int i = c->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        c->setCurrentIndex(i);
        Q_EMIT c->activated(i);
    }

    // Changes one of each kind of field.
    static void changeEverything(kv::TFrm_Tanimlar &w, const QString &pictureFile)
    {
        type(w.findChild<QLineEdit *>(u"ODEME"_s), u"Çek ile ödeme"_s);
        w.gecerlilik()->setValue(45);
        // setValue() alone does not emit editingFinished(), the signal a user causes by leaving
        // the field.
        Q_EMIT w.gecerlilik()->editingFinished();
        choose(w.paraBirimi(), u"EUR"_s);
        type(w.kdvOrani(), u"18,5"_s);
        choose(w.paraOndalik(), u"4"_s);
        choose(w.miktarOndalik(), u"3"_s);
        choose(w.kurSec(), u"Efektif Satış"_s);
        type(w.teklifNo(), u"000500"_s);
        // click() toggles, so this turns the field on only because the fixture's row starts with
        // "False".
        w.visible(2)->click();
        type(w.label(2), u"Garanti Süresi"_s);
        w.bankDetails()->setPlainText(u"Ziraat Bankası\nTR00 0000"_s);
        // setPlainText() clears the document's modified flag; without setting it again the new
        // text would look untouched.
        w.bankDetails()->document()->setModified(true);
        w.sagLogo()->loadFromFile(pictureFile);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Both modules belong to the test object and outlive every Session, which only connects
        // and disconnects them.
        kv::Frm_DataModule_Firma = new kv::TFrm_DataModule_Firma(this);
        kv::Frm_DataModule = new kv::TFrm_DataModule(this);
    }

    void kaydetStoresEveryKindOfField()
    {
        Session s;
        QTemporaryDir dir;
        QImage logo(200, 100, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        QVERIFY(logo.save(dir.filePath(u"logo.png"_s)));
        kv::TFrm_Tanimlar w;
        QCOMPARE(w.windowTitle(), u"Ayarlar"_s);
        changeEverything(w, dir.filePath(u"logo.png"_s));
        QVERIFY(w.kaydet());
        // No recorded dialog means the save went through without a warning or a question.
        QVERIFY(s.dialogs.records.isEmpty());
        QCOMPARE(s.committed(u"ODEME"_s).toString(), u"Çek ile ödeme"_s);
        QCOMPARE(s.committed(u"GECERLILIK_SURESI"_s).toInt(), 45);
        QCOMPARE(s.committed(u"PARA_BIRIMI"_s).toString(), u"EUR"_s);
        QCOMPARE(s.committed(u"KDV_ORANI"_s).toDouble(), 18.5);
        QCOMPARE(s.committed(u"PARA_ONDALIK"_s).toInt(), 4);
        QCOMPARE(s.committed(u"MIKTAR_ONDALIK"_s).toInt(), 3);
        // The box shows a text but the column holds a number: "Efektif Satış" is stored as 4,
        // where the untouched row has 2.
        QCOMPARE(s.committed(u"KUR_SEC"_s).toInt(), 4);
        QCOMPARE(s.committed(u"TEKLIF_NO"_s).toString(), u"000500"_s);
        QCOMPARE(s.committed(u"OZEL_ALAN_VISIBLE_2"_s).toString(), u"True"_s);
        QCOMPARE(s.committed(u"OZEL_ALAN_LABEL_2"_s).toString(), u"Garanti Süresi"_s);
        QCOMPARE(s.committed(u"BANKA_BILGILERI"_s).toString(), u"Ziraat Bankası\nTR00 0000"_s);
        // The picture chosen was a PNG, yet the stored bytes begin with FF D8, the start of a
        // JPEG: the logo is converted on its way to the column.
        QVERIFY(s.committed(u"SAG_LOGO"_s).toByteArray().startsWith("\xFF\xD8"));
        QVERIFY(s.committed(u"SOL_LOGO"_s).isNull());

        // The counter edited to 000500 gives ...000501 next (no prefix in the template).
        QCOMPARE(kv::Frm_DataModule->Teklif_No(), u"000501"_s);
    }

    // Each logo box sits under its caption, the left logo on the left as it prints.
    void logosSitWhereTheyPrint()
    {
        Session s;
        kv::TFrm_Tanimlar w;
        w.resize(900, 700);
        w.show();
        // Captions and boxes may have different parents, so their positions are compared in window
        // coordinates.
        auto x = [&w](QWidget *c) { return c->mapTo(&w, QPoint()).x(); };
        QLabel *left = nullptr, *right = nullptr;
        for (auto *l : w.findChildren<QLabel *>()) {
            if (l->text() == u"TEKLİF SOL LOGO"_s)
                left = l;
            if (l->text() == u"TEKLİF SAĞ LOGO"_s)
                right = l;
        }
        QVERIFY(left && right);
        // Brings forward the page holding the captions, at every level of nested tabs, because
        // widgets on a hidden page may not have been laid out yet.
        for (auto *tabs : w.findChildren<QTabWidget *>())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(left))
                    tabs->setCurrentIndex(i);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        QVERIFY(x(left) < x(right));
        QCOMPARE(x(w.solLogo()), x(left));
        QCOMPARE(x(w.sagLogo()), x(right));
    }

    void vazgecRestoresEveryField()
    {
        Session s;
        QTemporaryDir dir;
        QImage logo(50, 50, QImage::Format_RGB32);
        logo.fill(Qt::red);
        QVERIFY(logo.save(dir.filePath(u"logo.png"_s)));
        // Read before the window exists, so it is the value that cancelling must bring back.
        const QString odeme = s.committed(u"ODEME"_s).toString();
        kv::TFrm_Tanimlar w;
        changeEverything(w, dir.filePath(u"logo.png"_s));
        // The first text tab is the one bound to ALT_YAZI, hence the null check on that column
        // below.
        w.texts()->textEdit()->setPlainText(u"silinecek yazı"_s);
        w.vazgec();
        kv::Dataset *t = kv::Frm_DataModule->Tbl_Tanimlar;
        QCOMPARE(t->value(u"ODEME"_s).toString(), odeme);
        QCOMPARE(t->value(u"PARA_ONDALIK"_s).toInt(), 2);
        QCOMPARE(t->value(u"KUR_SEC"_s).toInt(), 2);
        QCOMPARE(t->value(u"OZEL_ALAN_VISIBLE_2"_s).toString(), u"False"_s);
        QVERIFY(t->value(u"SAG_LOGO"_s).isNull());
        QVERIFY(t->value(u"ALT_YAZI"_s).isNull());
        // The dataset checks show the edits were undone in memory; this one shows that the typed
        // 000500 never reached the database.
        QCOMPARE(s.committed(u"TEKLIF_NO"_s).toString(), u"0000"_s);
    }

    void aLoadedFileReplacesOnlyTheChosenTabsColumn()
    {
        Session s;
        QTemporaryDir dir;
        QTextDocument doc;
        doc.setPlainText(u"Üst yazı: Sayın yetkili, teklifimizi sunarız."_s);
        QFile f(dir.filePath(u"ust.rtf"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kv::writeRtf(&doc));
        f.close();
        kv::Frm_DataModule->Tbl_Tanimlar->open();
        // In code page 1254 \'d6 is Ö and \'fe is ş, so the window must show "Özel şartlar".
        kv::Frm_DataModule->Tbl_Tanimlar->setValue(u"ALT_YAZI"_s, u"{\\rtf1\\ansi\\ansicpg1254 \\'d6zel \\'feartlar}"_s);
        kv::Frm_DataModule->Tbl_Tanimlar->post();

        kv::TFrm_Tanimlar w;
        QTabBar *strip = w.findChild<QTabBar *>(u"yaziSeridi"_s);
        QVERIFY(strip);
        QStringList captions;
        for (int i = 0; i < strip->count(); ++i)
            captions << strip->tabText(i);
        QCOMPARE(captions, (QStringList{u"Teklif Özel Şartlar ve Açıklamalar"_s, u"Üst Yazı"_s, u"Üst Bilgi"_s,
                                        u"Alt Bilgi"_s, u"Ön Yazı"_s}));
        QCOMPARE(strip->currentIndex(), 0);
        QVERIFY(w.texts()->textEdit()->toPlainText().contains(u"Özel şartlar"_s));
        strip->setCurrentIndex(1);
        // Scripted reply to the file dialog that openFile() brings up; the file then goes into the
        // tab chosen just before, "Üst Yazı".
        s.dialogs.answers = {dir.filePath(u"ust.rtf"_s)};
        w.texts()->openFile();
        QVERIFY(w.kaydet());
        QVERIFY(kv::rtfToPlainText(s.committed(u"UST_YAZI"_s).toString().toUtf8()).contains(u"Sayın yetkili"_s));
        QVERIFY2(kv::rtfToPlainText(s.committed(u"ALT_YAZI"_s).toString().toUtf8()).contains(u"Özel şartlar"_s), qPrintable(s.committed(u"ALT_YAZI"_s).toString()));
        // Tabs that were never edited must stay null, not be saved as empty documents.
        for (const QString &other : {u"UST_BILGI"_s, u"ALT_BILGI"_s, u"ON_YAZI"_s})
            QVERIFY2(s.committed(other).isNull(), qPrintable(other));
    }

    void newDecimalsShowInTheListsAtOnce()
    {
        Session s;
        // The group goes in first, since the product takes the highest PR_ID as its group.
        kv::Frm_DataModule->Tbl_Tmp->setSql(
            u"INSERT INTO STOK_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (GEN_ID(GEN_STOK_GRUP_ID, 1), -1, 'Genel')"_s);
        kv::Frm_DataModule->Tbl_Tmp->execute();
        kv::Frm_DataModule->Tbl_Tmp->setSql(
            u"INSERT INTO STOK_KARTI (ID, STOK_ADI, GRUP_ID, SATIS_FIYAT) VALUES (GEN_ID(GEN_STOK_KARTI_ID, 1), "
            "'Kablo', (SELECT MAX(PR_ID) FROM STOK_GRUP), 1234.5)"_s);
        kv::Frm_DataModule->Tbl_Tmp->execute();
        // Commits both rows but keeps the transaction open for the main window's lists.
        kv::Frm_DataModule->IBTransaction.commitRetaining();
        kv::TFrm_Ana_Form main;
        main.show();
        main.showPage(kv::TFrm_Ana_Form::PageStok);
        kv::ui::DataGrid *products = main.grid(kv::TFrm_Ana_Form::PageStok);
        kv::Dataset *list = kv::Frm_DataModule->Tbl_Stok_Liste;
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(products->cellText(0, u"SATIS_FIYAT"_s).trimmed(), u"1.234,50"_s);
        // ayarlar() opens the settings window modally, so the edit and the save run from this
        // hook; other dialogs get 0.
        kv::ui::ModalOpener::setHook([&](QDialog *d) -> int {
            auto *w = qobject_cast<kv::TFrm_Tanimlar *>(d);
            if (!w)
                return 0;
            choose(w->paraOndalik(), u"4"_s);
            w->kaydet();
            return 1;
        });
        main.ayarlar();
        kv::ui::ModalOpener::setHook({});
        // The list is not reopened here: the same 1234.5 must go from "1.234,50" to "1.234,5000"
        // through the save alone.
        QCOMPARE(products->cellText(0, u"SATIS_FIYAT"_s).trimmed(), u"1.234,5000"_s);
    }
};

QTEST_MAIN(TestTanimlar)
#include "test_tanimlar.moc"
