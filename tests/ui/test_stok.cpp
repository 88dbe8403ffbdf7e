// The product windows (card, group editor, selector, picture viewer) on a real
// company database.

#include "AppFixture.h"
#include "SignedInSession.h"
#include "TestSupport.h"

#include "app/Ana_Form.h"
#include "app/Program.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/Attachment.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"
#include "masterdata/Resim_Goster.h"
#include "masterdata/Stok_Grup.h"
#include "masterdata/Stok_Kart.h"
#include "masterdata/stok_sec.h"
#include "runtime/WindowOpeners.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"
#include "ui/GroupTree.h"
#include "ui/PictureBox.h"
#include "ui/RichTextEditor.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace {

// Reads the global each time instead of caching it. The pointer is set in initTestCase, so nothing
// may call this earlier, for example from a static initialiser.
kv::TFrm_DataModule *dm()
{
    return kv::Frm_DataModule;
}

// Paints a plain image of the wanted size and encodes it in memory: the QBuffer writes straight
// into out, which must therefore outlive it. JPEG keeps the pixel size, and selectorPictureViewer
// relies on that when it expects 64 x 48 back.
QByteArray jpeg(const QSize &size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG");
    return out;
}

} // namespace

// Every test follows the same path: a local Session builds and signs in to a seeded company,
// focusProduct or showGroup places the shared list datasets, and a command or window then works on
// whatever row they stand on. Where a dialog would open, a ModalOpener hook plays the user.
// Results are mostly read back with committed(), so a change that only reached a dataset does not
// pass. The datasets belong to the global data module, so their position and open state are shared
// by the lists, the card and the selector.
class TestStok : public QObject
{
    Q_OBJECT

    // Groups: 101 Elektrik (top) > 102 Kablo; 103 Boş (top, no products).
    // Products: 201 in 102 with a picture and rich text; 202 in 101 used by an
    // order line; 203 in 101 used by a quotation line; 204 in 101 unused.
    static QStringList seed()
    {
        // Several tests depend on the totals here: four products, three groups, and exactly one
        // product in group 102. Adding a row means adjusting the expected 4 in the product counts
        // and the 5 in groupAdding. A parent of -1 marks a top-level group.
        return {
            u"INSERT INTO STOK_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (101, -1, 'Elektrik')"_s,
            u"INSERT INTO STOK_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (102, 101, 'Kablo')"_s,
            u"INSERT INTO STOK_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (103, -1, 'Boş')"_s,
            u"INSERT INTO STOK_KARTI (ID, STOK_KODU, STOK_ADI, GRUP_ID, KDV_ORANI, SATIS_FIYAT, "
            "SATIS_FIYAT_DOVIZ, NOTLAR, MARKA) VALUES (201, 'K-1', 'Kablo 3x2,5', 102, 20, 12.5, 'EUR', "
            "'not', 'Öznur')"_s,
            u"INSERT INTO STOK_KARTI (ID, STOK_KODU, STOK_ADI, GRUP_ID) VALUES (202, 'P-1', 'Priz', 101)"_s,
            u"INSERT INTO STOK_KARTI (ID, STOK_KODU, STOK_ADI, GRUP_ID) VALUES (203, 'A-1', 'Anahtar', 101)"_s,
            u"INSERT INTO STOK_KARTI (ID, STOK_KODU, STOK_ADI, GRUP_ID) VALUES (204, 'S-1', 'Sigorta', 101)"_s,
            u"INSERT INTO SIPARIS_SATIR (ID, STOK_KART_ID, MIKTAR) VALUES (501, 202, 1)"_s,
            u"INSERT INTO TEKLIF_SATIR (ID, STOK_KART_ID, MIKTAR) VALUES (601, 203, 1)"_s,
            u"INSERT INTO CAGRI (ID) VALUES (301)"_s,
            // A EUR product enters a USD order through TL: never without a EUR rate.
            u"INSERT INTO KUR (ID, TARIH, KOD, DVSATIS) VALUES (1, '2024-03-01', 'EUR', 38.7)"_s,
        };
    }
    // Must be constructed before a test touches the datasets, because it fills the company and
    // leaves the two list datasets open. The card dataset is closed again at the end, so a command
    // opens it itself.
    struct Session : kvtest::SignedInSession
    {
        // The test's own statements run after the seed, so they can change seeded rows as well as
        // add new ones.
        explicit Session(const QStringList &companySql = {}) : SignedInSession(u"yonetici"_s, seed() + companySql)
        {
            // Blobs go in through the card dataset, committed.
            // The card keeps the statement an earlier "Stok Güncelle" gave it.
            kv::Dataset *kart = dm()->Tbl_Stok_Kart;
            // Without a condition the dataset holds all products, which lets the locate below find
            // 201 wherever it stands.
            kart->setSelectSql(u"SELECT * FROM STOK_KARTI"_s);
            kart->open();
            // A QVERIFY here would only return from the constructor and let the test go on with
            // half its data; qFatal ends the run instead.
            if (!kart->locate(u"ID"_s, 201))
                qFatal("no product 201");
            kart->setValue(u"RESIM"_s, jpeg({64, 48}));
            kart->setValue(u"OZELLIKLERI"_s, u"{\\rtf1 Saglam}"_s);
            kart->post();
            // The commit makes the blobs visible to other transactions. Retaining keeps the
            // transaction's context alive, so the dataset is still usable until it is closed on
            // the next line.
            dm()->Tr_Kart.commitRetaining();
            kart->close();
            // The product list is the detail of the group list, as selectorGrouping checks through
            // master(), so the group list is opened first and gives it a group to show.
            dm()->Tbl_Stok_Grup_Liste->open();
            dm()->Tbl_Stok_Liste->open();
        }
    };

    // A failed QVERIFY marks the test as failed but returns only from this helper; the calling
    // test carries on with its next line.
    static void showGroup(int id) { QVERIFY(dm()->Tbl_Stok_Grup_Liste->locate(u"PR_ID"_s, id)); }
    // The order matters: moving to another group changes which products the list holds, so a
    // product can only be located after its group is current. The group must be one whose list
    // contains the product, as 102 for 201 and 101 for 202 to 204.
    static void focusProduct(int group, int id)
    {
        showGroup(group);
        QVERIFY(dm()->Tbl_Stok_Liste->locate(u"ID"_s, id));
    }
    // Runs fn on the card the next command opens; cardOpened() tells whether one did.
    inline static bool s_cardOpened = false;
    // Call this before the command that opens the card. The hook keeps its own copy of fn, but
    // whatever fn captures by reference must still exist when the command runs. Other dialogs get
    // 0 back without fn being called. fn itself has to end the card through kaydet() or vazgec(),
    // as a user would.
    static void onCard(std::function<void(kv::TFrm_Stok_Kart *)> fn)
    {
        // Cleared on each call, so a card opened by an earlier test cannot satisfy or spoil a
        // later check.
        s_cardOpened = false;
        kv::ui::ModalOpener::setHook([fn](QDialog *d) {
            auto *card = qobject_cast<kv::TFrm_Stok_Kart *>(d);
            if (!card)
                return 0;
            s_cardOpened = true;
            fn(card);
            return 0;
        });
    }
    // Selecting everything first makes insert() replace the old text. insert() counts as an edit
    // by the user, whereas setText() would reset the line edit's modified state. The Tab then
    // leaves the field, after which guncelleSavesEdits expects the value to be posted.
    static void type(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        e->selectAll();
        e->insert(text);
        QTest::keyClick(e, Qt::Key_Tab);
    }

private Q_SLOTS:
    // Runs once before all tests. Both data modules are children of the test object, so they live
    // through every test and are shared by them. The window openers are registered here too, since
    // productPageCommands expects the page's actions to reach real windows.
    void initTestCase()
    {
        kv::Frm_DataModule_Firma = new kv::TFrm_DataModule_Firma(this);
        kv::registerWindowOpeners();
        kv::Frm_DataModule = new kv::TFrm_DataModule(this);
    }

    void newProduct_data()
    {
        // The column name and type have to match the QFETCH in the test of the same name, here and
        // in the other _data slots.
        QTest::addColumn<bool>("save");
        QTest::newRow("Kaydet after the group refusal") << true;
        QTest::newRow("Vazgeç") << false;
    }
    // "Stok Ekle": settings' VAT and currency; "Kaydet" needs a group; "Vazgeç"
    // leaves no row but the generator value stays used.
    void newProduct()
    {
        QFETCH(bool, save);
        // 18 and USD differ from the 20 and EUR of product 201, so values taken over from that
        // product instead of the settings would be noticed.
        Session s({u"UPDATE TANIMLAR SET KDV_ORANI = 18, PARA_BIRIMI = 'USD'"_s});
        showGroup(101);
        QVariant id;
        // These flags carry what happened inside the card out to the checks at the end. A failed
        // check in the lambda only leaves the lambda, so they start as false and stay false if its
        // later steps are never reached.
        bool flagWhileOpen = false;
        bool stayedOpenOnRefusal = false;
        bool closedBySave = false;
        onCard([&](kv::TFrm_Stok_Kart *card) {
            kv::Dataset *ds = dm()->Tbl_Stok_Kart;
            // The ID has to be read while the card is open, because the dataset is closed once the
            // command returns.
            id = ds->value(u"ID"_s);
            flagWhileOpen = kv::TFrm_Stok_Kart::newProductFlag();
            QCOMPARE(ds->value(u"KDV_ORANI"_s).toDouble(), 18.0);
            for (const QString &f : {u"SATIS_FIYAT_DOVIZ"_s, u"ALIS_FIYAT_DOVIZ"_s, u"LISTE_FIYAT_DOVIZ"_s})
                QCOMPARE(ds->value(f).toString(), u"USD"_s);
            QCOMPARE(card->currencyBox(u"SATIS_FIYAT_DOVIZ"_s)->currentText(), u"USD"_s);
            type(card->editor(u"STOK_ADI"_s), u"Yeni Ürün"_s);
            // The name is typed before this branch, so "Vazgeç" has to drop a row that already
            // carries an edit, not just an untouched one.
            if (!save) {
                card->vazgec();
                return;
            }
            // The only thing wanting at this point is the group. result() is still 0, so the card
            // has not been accepted, and the same card is used below for the save that succeeds.
            stayedOpenOnRefusal = !card->kaydet() && card->result() == 0;
            QVERIFY(s.said(u"Uyarı"_s, u"Bir grup seçiniz."_s, kv::ui::Icon::Warning));
            QComboBox *group = card->groupBox();
            const int i = group->findText(u"Kablo"_s);
            QVERIFY(i >= 0);
            group->setCurrentIndex(i);
            // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the
            // user, so the signal is sent by hand to make the card take the group over.
            Q_EMIT group->activated(i);
            closedBySave = card->kaydet() && card->result() == QDialog::Accepted;
        });
        kv::TFrm_Stok_Kart::stokEkle(nullptr);
        QVERIFY(!id.isNull());
        QVERIFY(flagWhileOpen);
        QVERIFY(!kv::TFrm_Stok_Kart::newProductFlag());
        QVERIFY(!dm()->Tbl_Stok_Kart->isActive());
        // The ID was assigned when the card opened, so the same condition finds the saved row in
        // one case and proves its absence in the other.
        const QString where = u" FROM STOK_KARTI WHERE ID = %1"_s.arg(id.toLongLong());
        if (save) {
            QVERIFY(stayedOpenOnRefusal);
            QVERIFY(closedBySave);
            QCOMPARE(s.committed(u"SELECT STOK_ADI"_s + where).toString(), u"Yeni Ürün"_s);
            // The list stood on group 101 when the card opened; 102 shows that the choice made in
            // the box was stored.
            QCOMPARE(s.committed(u"SELECT GRUP_ID"_s + where).toInt(), 102);
            QCOMPARE(s.committed(u"SELECT LISTE_FIYAT_DOVIZ"_s + where).toString(), u"USD"_s);
        } else {
            QCOMPARE(s.committed(u"SELECT COUNT(*)"_s + where).toInt(), 0);
            // GEN_ID with a step of 0 reads the generator without advancing it. Firebird
            // generators stand outside transactions, so a rollback does not give the number back
            // and the current value is at least the discarded ID.
            QVERIFY(s.committed(u"SELECT GEN_ID(GEN_STOK_KARTI_ID, 0) FROM RDB$DATABASE"_s).toLongLong() >=
                    id.toLongLong());
        }
    }

    // "Yeni Kayıt" on the card: the settings' VAT, no currencies, a fresh ID.
    void yeniKayitLeavesCurrenciesEmpty()
    {
        // The settings do name a currency here, so the null checks below show that this command
        // ignores it rather than that there was none to take.
        Session s({u"UPDATE TANIMLAR SET KDV_ORANI = 8, PARA_BIRIMI = 'EUR'"_s});
        focusProduct(102, 201);
        onCard([&](kv::TFrm_Stok_Kart *card) {
            kv::Dataset *ds = dm()->Tbl_Stok_Kart;
            QCOMPARE(ds->value(u"ID"_s).toInt(), 201);
            QCOMPARE(card->editor(u"STOK_ADI"_s)->text(), u"Kablo 3x2,5"_s);
            // The card was opened on 201 and now moves to a new row in the same dataset.
            // Cancelling from there must leave neither the new row nor a change to 201, hence the
            // unchanged total of 4.
            card->yeniKayit();
            QVERIFY(ds->value(u"ID"_s).toInt() != 201);
            QCOMPARE(ds->value(u"KDV_ORANI"_s).toDouble(), 8.0);
            for (const QString &f : {u"SATIS_FIYAT_DOVIZ"_s, u"ALIS_FIYAT_DOVIZ"_s, u"LISTE_FIYAT_DOVIZ"_s})
                QVERIFY(ds->value(f).isNull());
            card->vazgec();
        });
        kv::TFrm_Stok_Kart::stokGuncelle(nullptr);
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM STOK_KARTI"_s).toInt(), 4);
    }

    // A first-tab edit is posted at once; "Kaydet" commits it and the list shows it.
    void guncelleSavesEdits()
    {
        Session s;
        focusProduct(101, 204);
        onCard([&](kv::TFrm_Stok_Kart *card) {
            type(card->editor(u"MARKA"_s), u"Işık"_s);
            // Leaving the field has already ended the edit, so kaydet() is called with nothing
            // pending in the dataset and still has to commit what was posted.
            QVERIFY(!dm()->Tbl_Stok_Kart->isEditing());
            QVERIFY(card->kaydet());
        });
        kv::TFrm_Stok_Kart::stokGuncelle(nullptr);
        QCOMPARE(s.committed(u"SELECT MARKA FROM STOK_KARTI WHERE ID = 204"_s).toString(), u"Işık"_s);
        // Saving must not move the list: it still stands on the edited product and shows the new
        // value without the test reading it again.
        QCOMPARE(dm()->Tbl_Stok_Liste->value(u"ID"_s).toInt(), 204);
        QCOMPARE(dm()->Tbl_Stok_Liste->value(u"MARKA"_s).toString(), u"Işık"_s);
    }

    void customFieldsFollowSettings()
    {
        // Field 2 gets "true" in lower case on purpose and is expected to stay hidden. Fields 3, 5
        // and 6 are not touched, so they show the state without any setting.
        Session s(
            {u"UPDATE TANIMLAR SET OZEL_ALAN_VISIBLE_1 = 'True', OZEL_ALAN_LABEL_1 = 'Ebat', "
             "OZEL_ALAN_VISIBLE_4 = 'True', OZEL_ALAN_LABEL_4 = 'Renk', OZEL_ALAN_VISIBLE_2 = 'true'"_s});
        focusProduct(102, 201);
        onCard([&](kv::TFrm_Stok_Kart *card) {
            QCOMPARE(card->customLabel(1)->text(), u"Ebat"_s);
            QCOMPARE(card->customLabel(4)->text(), u"Renk"_s);
            QVERIFY(!card->customEdit(1)->isHidden());
            QVERIFY(!card->customEdit(4)->isHidden());
            // Only the exact text "True" shows a field.
            for (int n : {2, 3, 5, 6})
                QVERIFY2(card->customEdit(n)->isHidden(), qPrintable(QString::number(n)));
            card->vazgec();
        });
        kv::TFrm_Stok_Kart::stokGuncelle(nullptr);

        kv::TFrm_Stok_Sec sec;
        sec.show();
        // Keyed by field name, so the checks do not depend on the order of the grid's columns.
        QHash<QString, QString> captions;
        for (const auto &c : sec.grid()->columns())
            captions.insert(c.field, c.caption);
        QCOMPARE(captions.value(u"OZEL_ALAN_1"_s), u"Ebat"_s);
        // A field without a label of its own has its Turkish caption, never the stored name.
        QCOMPARE(captions.value(u"OZEL_ALAN_2"_s), u"Özel Alan 2"_s);
        // The setting that shows field 4 on the card does not show its column in the selector's
        // grid.
        QVERIFY(!sec.grid()->isColumnVisible(u"OZEL_ALAN_4"_s));
        sec.close();
    }

    void copy_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("Kaydet keeps the copy") << true;
        QTest::newRow("Vazgeç drops it") << false;
    }
    // The copy is of the list's focused product even after another product's card.
    void copy()
    {
        QFETCH(bool, save);
        Session s;
        focusProduct(101, 204);
        // Opening and cancelling the card of 204 first leaves the card dataset with a past on
        // another product. A copy taken from that state instead of from the list would carry the
        // name 'Sigorta' and fail below.
        onCard([](kv::TFrm_Stok_Kart *card) { card->vazgec(); });
        kv::TFrm_Stok_Kart::stokGuncelle(nullptr);
        focusProduct(102, 201);
        QVariant copyId;
        onCard([&](kv::TFrm_Stok_Kart *card) {
            kv::Dataset *ds = dm()->Tbl_Stok_Kart;
            copyId = ds->value(u"ID"_s);
            // A copy is a new row too, but it does not raise the flag that stokEkle sets while its
            // card is open.
            QVERIFY(!kv::TFrm_Stok_Kart::newProductFlag());
            QCOMPARE(ds->value(u"STOK_ADI"_s).toString(), u"Kablo 3x2,5"_s);
            if (save)
                QVERIFY(card->kaydet());
            else
                card->vazgec();
        });
        kv::TFrm_Stok_Kart::stokKopyala(nullptr);
        QVERIFY(!copyId.isNull());
        QVERIFY(copyId.toInt() != 201);
        const QString where = u" FROM STOK_KARTI WHERE ID = %1"_s.arg(copyId.toInt());
        if (!save) {
            // The copied row exists while the card is open, with an ID of its own, so cancelling
            // has to take it back.
            QCOMPARE(s.committed(u"SELECT COUNT(*)"_s + where).toInt(), 0);
            return;
        }
        // Each column is compared with the committed value of 201, the picture and the rich text
        // included, so the copy has to carry the blobs and not only the plain fields.
        for (const QString &f :
             {u"STOK_KODU"_s, u"STOK_ADI"_s, u"GRUP_ID"_s, u"SATIS_FIYAT"_s, u"SATIS_FIYAT_DOVIZ"_s,
              u"NOTLAR"_s, u"MARKA"_s, u"RESIM"_s, u"OZELLIKLERI"_s})
            QCOMPARE(s.committed(u"SELECT "_s + f + where),
                     s.committed(u"SELECT "_s + f + u" FROM STOK_KARTI WHERE ID = 201"_s));
        // Two empty pictures would also compare as equal, so this makes sure there was one to
        // copy.
        QVERIFY(!s.committed(u"SELECT RESIM"_s + where).toByteArray().isEmpty());
    }

    // The number is the index into the commands array of the test, so rows and array must keep the
    // same order. The texts are compared letter for letter with what the commands say.
    void emptyListRefusals_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("text");
        QTest::newRow("Stok Güncelle") << 0 << u"Değiştirilecek kayıt bulunumadı !"_s;
        QTest::newRow("Stok Sil") << 1 << u"Silinecek kayıt bulunumadı !"_s;
        QTest::newRow("Stok Kopyala") << 2 << u"Kayıt bulunamadı."_s;
    }
    void emptyListRefusals()
    {
        QFETCH(int, command);
        QFETCH(QString, text);
        Session s;
        showGroup(103);
        QVERIFY(dm()->Tbl_Stok_Liste->isEmpty());
        // The card is not expected, but the call is still needed: it clears s_cardOpened and
        // installs the hook that would set it.
        onCard([](kv::TFrm_Stok_Kart *) {});
        const std::function<void(QWidget *)> commands[] = {&kv::TFrm_Stok_Kart::stokGuncelle,
                                                           &kv::TFrm_Stok_Kart::stokSil,
                                                           &kv::TFrm_Stok_Kart::stokKopyala};
        commands[command](nullptr);
        QVERIFY(!s_cardOpened);
        QVERIFY(s.said(u"Bilgi"_s, text, kv::ui::Icon::Information));
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM STOK_KARTI"_s).toInt(), 4);
    }

    // With the page's filter hiding every row, the product the dataset still stands on
    // is neither changed, copied nor deleted: the commands say the list is empty.
    void commandsActOnlyOnTheRowTheListShows()
    {
        Session s;
        onCard([](kv::TFrm_Stok_Kart *) {});
        kv::TFrm_Ana_Form w;
        w.show();
        w.showPage(kv::TFrm_Ana_Form::PageStok);
        focusProduct(101, 204);
        // The filter works on the grid alone. It shows no rows, while the dataset remains on
        // product 204, which is the row a command reading the dataset directly would act on.
        w.grid(kv::TFrm_Ana_Form::PageStok)->setFilterText(u"STOK_ADI"_s, u"yok-böyle-ürün"_s);
        QCOMPARE(w.grid(kv::TFrm_Ana_Form::PageStok)->rowCount(), 0);
        // With a Yes waiting, a deletion that did ask its question would go through and show up
        // both in the texts and in the count.
        s.dialogs.answers = {true};
        for (const QString &c : {u"Stok Güncelle"_s, u"Stok Sil"_s, u"Stok Kopyala"_s})
            w.action(c)->trigger();
        QVERIFY(!s_cardOpened);
        // The whole list is compared, so a confirmation question asked before the refusal would
        // fail as well. The order is that of the triggers above.
        QCOMPARE(s.dialogs.texts(), (QStringList{u"Değiştirilecek kayıt bulunumadı !"_s,
                                                 u"Silinecek kayıt bulunumadı !"_s, u"Kayıt bulunamadı."_s}));
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM STOK_KARTI"_s).toInt(), 4);
    }

    // Products 202 and 203 are each held by one document line, while 204 is free. It appears twice
    // so that the answer alone decides whether it goes.
    void productDeletion_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("used by an order line") << 202 << true << false;
        QTest::newRow("used by a quotation line") << 203 << true << false;
        QTest::newRow("unused, answered No") << 204 << false << false;
        QTest::newRow("unused") << 204 << true << true;
    }
    void productDeletion()
    {
        QFETCH(int, id);
        QFETCH(bool, confirm);
        QFETCH(bool, deleted);
        Session s;
        focusProduct(101, id);
        s.dialogs.answers << confirm;
        kv::TFrm_Stok_Kart::stokSil(nullptr);
        // The question comes first in every case, for used products too; that a product is in use
        // is only reported after a Yes.
        QVERIFY(s.said(u"Dikkat"_s, u"Bu kaydı silmek istiyor musunuz ?"_s, kv::ui::Icon::Warning));
        const bool usedRefusal =
            s.said(u"Bilgi"_s, u"Kayıt kullanımda! Öncelikle teklif veya sipariş kaydını siliniz."_s,
                   kv::ui::Icon::Information);
        // For 202 with Yes this is true and not deleted, so the refusal is expected. For 204 with
        // No the first part is false, and for 204 with Yes the second, so in neither case may the
        // message appear.
        QCOMPARE(usedRefusal, confirm && !deleted);
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM STOK_KARTI WHERE ID = %1"_s.arg(id)).toInt(),
                 deleted ? 0 : 1);
        // The open list must agree with the table: a deleted product is gone from it, and a kept
        // one can still be found.
        QCOMPARE(dm()->Tbl_Stok_Liste->locate(u"ID"_s, id), !deleted);
    }

    // Files that are no pictures are refused; the strip picks the column.
    void pictures()
    {
        Session s;
        QTemporaryDir dir;
        QFile text(dir.filePath(u"resim.jpg"_s));
        // The name ends in .jpg but the content is text, so only a check of the content can refuse
        // it.
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("bu bir resim değil");
        text.close();
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(dir.filePath(u"uretici.png"_s)));
        focusProduct(101, 204);
        onCard([&](kv::TFrm_Stok_Kart *card) {
            kv::Dataset *ds = dm()->Tbl_Stok_Kart;
            card->pictureBox()->loadFromFile(text.fileName());
            QVERIFY(!s.dialogs.records.isEmpty());
            QCOMPARE(s.dialogs.last()->icon, kv::ui::Icon::Warning);
            // The refused file must leave the column as it was, which for product 204 is null.
            QVERIFY(ds->value(u"URETICI_RESIM"_s).isNull());
            card->pictureBox()->loadFromFile(dir.filePath(u"uretici.png"_s));
            // The picture was loaded while the strip stood on its first entry. The second entry
            // shows another column, empty for this product, so the box must not go on showing the
            // first picture.
            card->pictureStrip()->setCurrentIndex(1);
            QVERIFY(card->pictureBox()->pictureBytes().isEmpty());
            QVERIFY(card->kaydet());
        });
        kv::TFrm_Stok_Kart::stokGuncelle(nullptr);
        const QByteArray stored =
            s.committed(u"SELECT URETICI_RESIM FROM STOK_KARTI WHERE ID = 204"_s).toByteArray();
        // The file loaded was a PNG, so these leading bytes also show that the picture was
        // converted on its way into the column.
        QVERIFY(stored.startsWith("\xFF\xD8")); // stored as JPEG
        // The picture went into the selected column alone.
        QVERIFY(s.committed(u"SELECT RESIM FROM STOK_KARTI WHERE ID = 204"_s).isNull());
    }

    // The strip switches the editor between the four rich-text columns.
    void richTextsPerColumn()
    {
        Session s;
        focusProduct(102, 201);
        onCard([&](kv::TFrm_Stok_Kart *card) {
            QCOMPARE(card->textStrip()->count(), 4);
            // The first entry shows OZELLIKLERI, filled by Session, so the editor has loaded its
            // column without the strip being touched.
            QVERIFY(card->richText()->textEdit()->toPlainText().contains(u"Saglam"_s));
            card->textStrip()->setCurrentIndex(1);
            QCOMPARE(card->richText()->field(), u"TEKNIK_OZELLIK"_s);
            card->richText()->setRtf(u"220 V"_s);
            // This goes through the text widget itself, as typing would. Only this line adds "AC",
            // so finding it in the table shows that the edit was stored and not just the text set
            // before it.
            card->richText()->textEdit()->insertPlainText(u" AC"_s);
            QVERIFY(card->kaydet());
        });
        kv::TFrm_Stok_Kart::stokGuncelle(nullptr);
        QVERIFY(s.committed(u"SELECT TEKNIK_OZELLIK FROM STOK_KARTI WHERE ID = 201"_s)
                    .toString()
                    .contains(u"AC"_s));
        // Switching and saving must not write the second column's text over the first, whose own
        // text has to survive.
        QVERIFY(s.committed(u"SELECT OZELLIKLERI FROM STOK_KARTI WHERE ID = 201"_s)
                    .toString()
                    .contains(u"Saglam"_s));
    }

    void groupDeletion_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("deleted");
        // Group 101 has both a subgroup and products, and the expected text is the one about the
        // subgroup, so that condition is tested first. Group 102 has only product 201 under it.
        QTest::newRow("with a subgroup") << 101 << u"Uyarı"_s << u"Önce Alt grup silinmeli !"_s << false;
        QTest::newRow("with products") << 102 << u"Bilgi"_s << u"Bu grup silinemez !"_s << false;
        QTest::newRow("empty") << 103 << u"Dikkat"_s << u"Bu kaydı silmek istiyor musunuz?"_s << true;
    }
    void groupDeletion()
    {
        QFETCH(int, group);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(bool, deleted);
        Session s;
        // The Yes is queued in all three cases, but only the empty group asks a question. The two
        // refusals must appear without one, hence the single record below.
        s.dialogs.answers << true;
        kv::TFrm_Stok_Grup w;
        QVERIFY(w.tree()->selectGroup(group));
        w.grupSil();
        QCOMPARE(s.dialogs.records.size(), 1);
        QCOMPARE(s.dialogs.last()->caption, caption);
        QCOMPARE(s.dialogs.last()->text, text);
        // Saving follows the refusals too, so the count shows that a refused group is still there
        // after a commit.
        w.kaydet();
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM STOK_GRUP WHERE PR_ID = %1"_s.arg(group)).toInt(),
                 deleted ? 0 : 1);
        // The product page's tree is read again.
        QCOMPARE(dm()->Tbl_Stok_Grup_Liste->locate(u"PR_ID"_s, group), !deleted);
    }

    void groupAdding()
    {
        Session s;
        {
            kv::TFrm_Stok_Grup w;
            // 102 lies under 101, so a group added beside it must get parent 101, not 102.
            QVERIFY(w.tree()->selectGroup(102));
            w.grupEkle();
            const QVariant sibling = w.tree()->currentGroupId();
            QVERIFY(sibling.toInt() != 102);
            w.nameEdit()->selectAll();
            w.nameEdit()->insert(u"Aydınlatma"_s);
            // Return finishes the name before the selection moves on to another group.
            QTest::keyClick(w.nameEdit(), Qt::Key_Return);
            QVERIFY(w.tree()->selectGroup(103));
            w.altGrupEkle();
            const QVariant child = w.tree()->currentGroupId();
            // One save stores both new groups: the sibling under 101 and the child under 103.
            w.kaydet();
            QCOMPARE(s.committed(u"SELECT PR_PARENT FROM STOK_GRUP WHERE PR_ID = %1"_s.arg(sibling.toInt()))
                         .toInt(),
                     101);
            QCOMPARE(s.committed(u"SELECT PR_NAME FROM STOK_GRUP WHERE PR_ID = %1"_s.arg(sibling.toInt()))
                         .toString(),
                     u"Aydınlatma"_s);
            QCOMPARE(
                s.committed(u"SELECT PR_PARENT FROM STOK_GRUP WHERE PR_ID = %1"_s.arg(child.toInt())).toInt(),
                103);
        }
        {
            // The first window is gone by now; the braces keep the two apart, since both work on
            // the shared group dataset.
            kv::TFrm_Stok_Grup w;
            w.tree()->setCurrentItem(nullptr);
            w.grupEkle(); // nothing focused: a top-level group
            QCOMPARE(dm()->Tbl_Stok_Grup->value(u"PR_PARENT"_s).toInt(), -1);
            w.vazgec();
        }
        // Three seeded groups plus the two saved above make 5. The one added in the second window
        // was cancelled and must not count.
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM STOK_GRUP"_s).toInt(), 5);
    }

    void selectorAppendsLines_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("headerSql");
        QTest::addColumn<QVariantMap>("copied"); // line columns taken from the header
        const QDate day(2024, 3, 5);
        // Quotation and order lines take the number, rate, currency and date of their header,
        // while options and call products take only its number. Each header has the ID 401, so the
        // test can locate it without knowing its table.
        QTest::newRow("1 quotation lines")
            << 1
            << u"INSERT INTO TEKLIF (ID, TARIH, PARA_BIRIMI, UYGULANAN_KUR) VALUES (401, '2024-03-05', 'EUR', 35.5)"_s
            << QVariantMap{{u"TEKLIF_ID"_s, 401},
                           {u"TEKLIF_KUR"_s, 35.5},
                           {u"TEKLIF_PARA_BIRIMI"_s, u"EUR"_s},
                           {u"TARIH"_s, day}};
        QTest::newRow("2 quotation options")
            << 2 << u"INSERT INTO TEKLIF (ID, PARA_BIRIMI) VALUES (401, 'EUR')"_s
            << QVariantMap{{u"TEKLIF_ID"_s, 401}};
        QTest::newRow("3 call products")
            << 3 << u"INSERT INTO CAGRI (ID) VALUES (401)"_s << QVariantMap{{u"CAGRI_ID"_s, 401}};
        QTest::newRow("4 order lines")
            << 4
            << u"INSERT INTO SIPARIS (ID, TARIH, PARA_BIRIMI, UYGULANAN_KUR) VALUES (401, '2024-03-05', 'USD', 32.25)"_s
            << QVariantMap{{u"SIPARIS_ID"_s, 401},
                           {u"SIPARIS_KUR"_s, 32.25},
                           {u"SIPARIS_PARA_BIRIMI"_s, u"USD"_s},
                           {u"TARIH"_s, day}};
    }
    // Each pick appends one line for the focused product with the quantity box's
    // value; picking the same product twice gives two lines; an empty list none.
    void selectorAppendsLines()
    {
        QFETCH(int, target);
        QFETCH(QString, headerSql);
        QFETCH(QVariantMap, copied);
        Session s({headerSql});
        // The target and the position are static, and the selector takes them over when it is
        // built, so this has to come before sec is constructed.
        kv::TFrm_Stok_Sec::setTarget(target, QPoint(40, 30));
        kv::Dataset *header = kv::TFrm_Stok_Sec::headerDataset(target);
        kv::Dataset *lines = kv::TFrm_Stok_Sec::targetDataset(target);
        // A pick copies from the header's current row, so the header must be open and stand on 401
        // before the first line is added.
        header->open();
        QVERIFY(header->locate(u"ID"_s, 401));
        if (!lines->isActive())
            lines->open();
        QCOMPARE(lines->rowCount(), 0);
        kv::TFrm_Stok_Sec sec;
        QCOMPARE(sec.pos(), QPoint(40, 30));
        // Group 103 is empty, so this first pick has no product and must not append a blank line.
        showGroup(103);
        sec.urunSec();
        QCOMPARE(lines->rowCount(), 0);
        focusProduct(102, 201);
        sec.quantityBox()->setValue(3.0);
        sec.urunSec();
        sec.urunSec();
        QCOMPARE(lines->rowCount(), 2);
        // The last line is left in edit mode: the selector adds lines but does not post the final
        // one.
        QVERIFY(lines->isEditing());
        // Reads a cell by row number, so both lines can be checked without moving the dataset off
        // the line still being edited.
        const auto at = [&](int r, const QString &f) { return lines->valueAt(r, lines->fieldIndex(f)); };
        for (int r = 0; r < 2; ++r) {
            QCOMPARE(at(r, u"STOK_KART_ID"_s).toInt(), 201);
            QCOMPARE(at(r, u"MIKTAR"_s).toDouble(), 3.0);
            for (auto it = copied.cbegin(); it != copied.cend(); ++it) {
                const QVariant v = at(r, it.key());
                // Dates are compared as dates because their text form may differ. The rest is
                // compared as text, since the numeric type read from the database need not be that
                // of the literal.
                if (it.value().typeId() == QMetaType::QDate)
                    QCOMPARE(v.toDate(), it.value().toDate());
                else
                    QCOMPARE(v.toString(), it.value().toString());
            }
        }
        QVERIFY(at(0, u"ID"_s) != at(1, u"ID"_s));
        // A filter that hides every product shown: the pick adds nothing, though the
        // list's dataset still stands on a product.
        sec.show();
        QVERIFY(sec.grid()->rowCount() > 0);
        sec.grid()->setFilterText(u"STOK_ADI"_s, u"yok-böyle-ürün"_s);
        QCOMPARE(sec.grid()->rowCount(), 0);
        QVERIFY(dm()->Tbl_Stok_Liste->currentRow() >= 0);
        sec.urunSec();
        QCOMPARE(lines->rowCount(), 2);
        // Drops the line still being edited, so the shared dataset is not left with an unfinished
        // edit.
        lines->cancel();
    }

    // The product page's commands reach the windows the program registers.
    void productPageCommands()
    {
        Session s;
        QStringList opened;
        QVariant cardId;
        // onCard is not used here because other windows open as well. The hook notes each dialog
        // by object name and rejects it at once, reading the card's ID first, while its dataset is
        // still open.
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            opened << d->objectName();
            if (qobject_cast<kv::TFrm_Stok_Kart *>(d))
                cardId = dm()->Tbl_Stok_Kart->value(u"ID"_s);
            d->reject();
            return 0;
        });
        {
            kv::TFrm_Ana_Form w;
            w.showPage(kv::TFrm_Ana_Form::PageStok);
            focusProduct(101, 204);
            for (const QString &command : {u"Stok Grupları"_s, u"Stok Güncelle"_s, u"Stok Paket"_s}) {
                QAction *a = w.action(command);
                QVERIFY2(a, qPrintable(command));
                a->trigger();
            }
            // A No is queued for each deletion, so only the question is reached and no product is
            // lost.
            s.dialogs.answers << false;
            w.action(u"Stok Sil"_s)->trigger();
            s.dialogs.answers << false;
            w.action(u"Stok Tümünü Sil"_s)->trigger();
        }
        // The exact order and number matter: the two deletions open no window through the hook,
        // only questions.
        QCOMPARE(opened, (QStringList{u"TFrm_Stok_Grup"_s, u"TFrm_Stok_Kart"_s, u"TFrm_Stok_Paket"_s}));
        QCOMPARE(cardId.toInt(), 204);
        QVERIFY(s.said(u"Dikkat"_s, u"Bu kaydı silmek istiyor musunuz ?"_s, kv::ui::Icon::Warning));
        QVERIFY(s.said(u"Dikkat"_s, u"Tüm kayıtları silmek istiyor musunuz ?"_s, kv::ui::Icon::Warning));
        QVERIFY(!s.dialogs.texts().join(u'|').contains(u"sürümde"_s)); // no "comes later" notice
    }

    // "Tümünü Sil" deletes every product the list shows, after two questions, keeps the
    // ones documents use and says so; what a filter hides is not touched.
    void deleteAllShownProducts()
    {
        Session s;
        kv::TFrm_Ana_Form w;
        w.show();
        w.showPage(kv::TFrm_Ana_Form::PageStok);
        kv::ui::DataGrid *grid = w.grid(kv::TFrm_Ana_Form::PageStok);
        focusProduct(101, 204);
        const int inGroup = grid->rowCount();
        // Without at least two products in the group, a filter down to one row would hide nothing
        // and the test would prove little.
        QVERIFY(inGroup >= 2);
        const int before = s.committed(u"SELECT COUNT(*) FROM STOK_KARTI"_s).toInt();
        // Yes to the first question and No to the second: a single No is enough to keep every
        // product.
        s.dialogs.answers = {true, false};
        w.action(u"Stok Tümünü Sil"_s)->trigger();
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM STOK_KARTI"_s).toInt(), before);

        // Only what the filter shows goes: product 204 (unused) of the group.
        grid->setFilterText(u"STOK_KODU"_s, s.committed(u"SELECT STOK_KODU FROM STOK_KARTI WHERE ID = 204"_s).toString());
        // Only product 204 has the code S-1. After the two answers the total falls from 4 to 3, so
        // the products hidden by the filter were left alone.
        QCOMPARE(grid->rowCount(), 1);
        s.dialogs.answers = {true, true};
        w.action(u"Stok Tümünü Sil"_s)->trigger();
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM STOK_KARTI WHERE ID = 204"_s).toInt(), 0);
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM STOK_KARTI"_s).toInt(), before - 1);

        // A used product stays, and the user learns why.
        grid->clearFilter();
        // The filter on the deleted product's code is gone by now, so 202 can become the shown and
        // current row before the list is narrowed to it.
        focusProduct(101, 202);
        grid->setFilterText(u"STOK_KODU"_s, s.committed(u"SELECT STOK_KODU FROM STOK_KARTI WHERE ID = 202"_s).toString());
        s.dialogs.answers = {true, true};
        w.action(u"Stok Tümünü Sil"_s)->trigger();
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM STOK_KARTI WHERE ID = 202"_s).toInt(), 1);
        // The number counts the products that were kept. Here the filter shows only 202, which is
        // on an order line, so it is 1.
        QVERIFY(s.said(u"Bilgi"_s, u"1 kayıt teklif veya siparişlerde kullanıldığı için silinmedi."_s,
                       kv::ui::Icon::Information));
    }

    // Ungrouping shows every product; grouping again returns to the focused group.
    void selectorGrouping()
    {
        Session s;
        kv::TFrm_Stok_Sec sec;
        focusProduct(102, 201);
        // The same call switches back and forth: the first ungroups, the second groups again, and
        // the third ungroups once more before the close.
        sec.tumunuGoster();
        kv::Dataset *list = dm()->Tbl_Stok_Liste;
        QCOMPARE(list->rowCount(), 4);
        QVERIFY(sec.tree()->isHidden());
        sec.tumunuGoster();
        QVERIFY(!sec.tree()->isHidden());
        // Back in group 102, whose only product is 201; the focused group was remembered while the
        // tree was hidden.
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(list->value(u"ID"_s).toInt(), 201);
        // Closing while ungrouped leaves the shared list grouped for the product page.
        sec.tumunuGoster();
        sec.accept();
        QCOMPARE(list->rowCount(), 1);
        // The link to the group list is restored, not just the row count, so the list follows the
        // next change of group.
        QVERIFY(list->master() != nullptr);
    }

    void selectorPictureViewer()
    {
        Session s;
        kv::TFrm_Stok_Sec sec;
        QSize original, fitted;
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            auto *viewer = qobject_cast<kv::TFrm_Resim_Goster *>(d);
            if (!viewer)
                return 0;
            // The window is made narrower than the 64-pixel picture, so fitting has to shrink it.
            // The size is read before and after sigdir() to tell the two states apart.
            viewer->resize(40, 60);
            original = viewer->shownSize();
            viewer->sigdir();
            fitted = viewer->shownSize();
            return 0;
        });
        focusProduct(101, 204);
        sec.urunResminiGoster();
        QVERIFY(s.said(u"Bilgi"_s, u"Resim dosyası bulunamadı !"_s, kv::ui::Icon::Information));
        // A default QSize is invalid, so this shows that the viewer never opened for a product
        // without a picture.
        QVERIFY(!original.isValid());
        focusProduct(102, 201);
        sec.urunResminiGoster();
        QCOMPARE(original, QSize(64, 48));
        QVERIFY(fitted.width() < 64);
        // The single record is the message about product 204; showing the picture of 201 added
        // none.
        QCOMPARE(s.dialogs.records.size(), 1);
    }
};

QTEST_MAIN(TestStok)
#include "test_stok.moc"
