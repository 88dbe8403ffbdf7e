// The customer windows (card, group editor, selector, notes) and the customer page
// commands on a real company database.

#include "AppFixture.h"
#include "TestSupport.h"

#include "app/Ana_Form.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/Attachment.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"
#include "masterdata/Cari_Grup.h"
#include "masterdata/Notlar.h"
#include "masterdata/cari_kart.h"
#include "masterdata/cari_sec.h"
#include "runtime/WindowOpeners.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"
#include "ui/GroupTree.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Groups 1 "Bayiler" (with child 3 "İstanbul") and 2 "Kurumsal"; customers 10 and 11 in
// group 1, 12 in group 2. Generators start after them.
const QStringList kBaseData = {
    u"INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (1, -1, 'Bayiler')"_s,
    u"INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (2, -1, 'Kurumsal')"_s,
    u"INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (3, 1, 'İstanbul')"_s,
    u"INSERT INTO REHBER (ID, UNVANI, CARI_GRUP_ID) VALUES (10, 'Anadolu Ticaret', 1)"_s,
    u"INSERT INTO REHBER (ID, UNVANI, CARI_GRUP_ID, NOTLAR) VALUES (11, 'Boğaziçi Ltd', 1, 'eski not')"_s,
    u"INSERT INTO REHBER (ID, UNVANI, CARI_GRUP_ID) VALUES (12, 'Çınar AŞ', 2)"_s,
    u"ALTER SEQUENCE GEN_REHBER_ID RESTART WITH 100"_s,
    u"ALTER SEQUENCE GEN_CARI_GRUP_ID RESTART WITH 100"_s,
};

// Reads the global on every call, so it works only after initTestCase() has created the data
// module.
kv::Dataset *list()
{
    return kv::Frm_DataModule->Tbl_Cari_Liste;
}
kv::Dataset *groups()
{
    return kv::Frm_DataModule->Tbl_Cari_Grup_Liste;
}

} // namespace

// Most tests follow one pattern: a Session fills and connects a company database, a ModalOpener
// hook plays the user inside the window, a kv::cari command opens that window, and the result is
// then read back over a separate connection. The hook has to be set before the command is called,
// because the command returns only once the window is done.
class TestCari : public QObject
{
    Q_OBJECT

    struct Session
    {
        // Members are destroyed only after the destructor body has run, so both data modules are
        // disconnected before the fixture and its database go away.
        kvtest::AppFixture fixture;
        kv::ui::ScopedScriptedDialogs dialogs;
        explicit Session(const QStringList &companySql = kBaseData, const QString &user = u"ayse"_s)
        {
            {
                // The inner block closes this attachment before the data modules connect. The rows
                // must be committed by then, because other connections cannot see them earlier.
                fb::Attachment att;
                att.attach(kvtest::embedded(fixture.companyPath()));
                fb::Transaction tr(att);
                // The statements run in list order within one transaction. Tests append their own
                // rows to kBaseData, so those rows can refer to its customers and groups.
                for (const QString &sql : companySql)
                    fb::executeImmediate(tr, sql);
                tr.commit();
            }
            kv::DbSettings db;
            db.dataFolder = fixture.dataFolder();
            kv::Frm_DataModule_Firma->connectTo(db);
            kv::Frm_DataModule_Firma->Tbl_Kullanicilar->open();
            // Leaves the user's row current in the user table; with the default user, the tests
            // expect "Ayşe Demir" as a new customer's representative. QVERIFY would only return
            // from the constructor and let the test run on a half-built session, so a missing user
            // ends the program.
            if (!kv::Frm_DataModule_Firma->Tbl_Kullanicilar->locate(u"KULLANICI_ADI"_s, user))
                qFatal("no such user");
            kv::Frm_DataModule->connectTo(db, fixture.dataYol());
        }
        // The hooks capture local variables of the test by reference, and those are already gone
        // when this runs, so the hook has to be removed before another window opens. The card's
        // mode is static and would carry over into the next test. The modules disconnect in the
        // reverse of the order in which they were connected.
        ~Session()
        {
            kv::ui::ModalOpener::setHook({});
            kv::TFrm_Cari_Kart::mode = 0;
            kv::Frm_DataModule->disconnect();
            kv::Frm_DataModule_Firma->disconnect();
        }
        // What another connection sees: the first value of the first row.
        QVariant committed(const QString &sql) const
        {
            // Each call uses a new attachment and transaction, so edits still pending in the data
            // modules stay invisible here. That is how tests tell a saved change from one that is
            // only on screen.
            fb::Attachment att;
            att.attach(kvtest::embedded(fixture.companyPath()));
            fb::Transaction tr(att);
            fb::Statement st(att, tr, sql);
            st.open();
            // Without a row the result is an invalid QVariant, which toInt() reads as 0 and
            // isNull() reports as null, just like a NULL column.
            return st.fetch() ? st.value(0) : QVariant();
        }
        // A step of 0 reads the generator without advancing it. Generators stand outside
        // transactions, so a value drawn for a cancelled row stays used. After the base data this
        // gives 100, and the first new row gets 101. The name goes into the text because SQL takes
        // no parameter for an identifier.
        qint64 generator(const char *name) const
        {
            return committed(u"SELECT GEN_ID(%1, 0) FROM RDB$DATABASE"_s.arg(QString::fromLatin1(name)))
                .toLongLong();
        }
        // The first record with this text decides: if its caption or icon differs, the result is
        // false even when a later record would match.
        bool shown(const QString &text, const QString &caption, kv::ui::Icon icon) const
        {
            for (const auto &r : dialogs.records)
                if (r.text == text)
                    return r.caption == caption && r.icon == icon;
            return false;
        }
        // Opens the shared group tree and customer list, focused on a group.
        void openList(int groupId) const
        {
            // The list follows the focused group, so locating group 1 leaves customers 10 and 11
            // in it, and group 3 leaves it empty. QVERIFY expands to a plain return, which is why
            // helpers that use it return void; a failure is recorded, but the calling test goes
            // on.
            groups()->open();
            list()->open();
            QVERIFY(groups()->locate(u"PR_ID"_s, groupId));
        }
    };

    // A stand-in for the customer page's grid.
    struct ListGrid
    {
        kv::ui::DataGrid grid;
        // Binds to the shared list, so a Session must exist first. Declared after the Session, the
        // grid is also destroyed before the modules disconnect.
        ListGrid()
        {
            kv::ui::DataGrid::Column c;
            c.field = u"UNVANI"_s;
            c.caption = u"Ünvanı"_s;
            grid.setColumns({c});
            grid.setDataset(list());
        }
    };

    // Enters text through the card's real editor instead of writing to the dataset, so whatever
    // the editor does to the input is tested too. The old text is selected first, so the new text
    // replaces it.
    static void type(kv::TFrm_Cari_Kart *card, const QString &field, const QString &text)
    {
        QLineEdit *e = card->editor(field);
        QVERIFY(e);
        e->setFocus();
        e->selectAll();
        // QTest types ASCII only; other text goes in as a paste would.
        bool ascii = true;
        // One character outside ASCII sends the whole text the other way: "Mehmet Kaya" is typed
        // key by key, "Geçici Müşteri" is inserted at once.
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (ascii)
            QTest::keyClicks(e, text);
        else
            e->insert(text);
        // Hands the text over at once; otherwise it could still be waiting in the editor when the
        // test goes on to read or save the record.
        card->binder()->commit();
    }
    static void setGroup(kv::TFrm_Cari_Kart *card, int groupId)
    {
        QComboBox *c = card->groupBox();
        // Finds the entry by the group id stored as its item data, so neither the order nor the
        // caption of the entries matters.
        const int i = c->findData(groupId);
        QVERIFY(i >= 0);
        c->setCurrentIndex(i);
        // setCurrentIndex() does not emit activated(), which Qt sends only for a user's choice, so
        // the signal is raised by hand.
        Q_EMIT c->activated(i);
        card->binder()->commit();
    }

private Q_SLOTS:
    // Runs once before the first test. The two modules are shared by all tests and belong to the
    // test object; each Session only connects and disconnects them.
    void initTestCase()
    {
        kv::Frm_DataModule_Firma = new kv::TFrm_DataModule_Firma(this);
        kv::Frm_DataModule = new kv::TFrm_DataModule(this);
    }

    void addThenCancelLeavesNothingButUsesTheGeneratorValue()
    {
        Session s;
        QVariant cardId;
        // A value the card never has, so the later comparison with 1 also fails if the hook did
        // not run.
        int cardMode = -1;
        QString title, representative;
        bool deleteCleared = false;
        // What the card shows is copied out inside the hook, because the card's dataset is closed
        // again by the time musteriEkle() returns.
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            auto *card = qobject_cast<kv::TFrm_Cari_Kart *>(d);
            title = d->windowTitle();
            cardMode = kv::TFrm_Cari_Kart::mode;
            cardId = kv::Frm_DataModule->Tbl_Cari_Kart->value(u"ID"_s);
            representative = kv::Frm_DataModule->Tbl_Cari_Kart->value(u"MUSTERI_TEMSILCISI"_s).toString();
            // The Delete key on the representative box must empty the field to null, not merely
            // choose another name.
            QTest::keyClick(card->representativeBox(), Qt::Key_Delete);
            deleteCleared = kv::Frm_DataModule->Tbl_Cari_Kart->value(u"MUSTERI_TEMSILCISI"_s).isNull();
            type(card, u"UNVANI"_s, u"Geçici Müşteri"_s);
            card->yeniKayit(); // a second pending row goes the same way
            type(card, u"UNVANI"_s, u"İkinci"_s);
            card->vazgec();
            return d->result();
        });
        kv::cari::musteriEkle(nullptr);
        QCOMPARE(title, u"Müşteri Tanımları"_s);
        QCOMPARE(cardMode, 1);
        QCOMPARE(cardId.toLongLong(), 101); // taken from the generator when the row was made
        QCOMPARE(representative, u"Ayşe Demir"_s);
        QVERIFY(deleteCleared);
        QCOMPARE(kv::TFrm_Cari_Kart::mode, 0);
        QVERIFY(!kv::Frm_DataModule->Tbl_Cari_Kart->isActive());
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM REHBER"_s).toInt(), 3);
        // Two rows were started, so 101 and 102 were both drawn; cancelling removes the rows but
        // does not give the numbers back.
        QCOMPARE(s.generator("GEN_REHBER_ID"), 102);
        QVERIFY(s.dialogs.records.isEmpty());
    }

    // Saves twice in one window: the first attempt has no group and must be refused with the card
    // still open, the second succeeds once the group is set.
    void saveNeedsAGroupThenCommits()
    {
        Session s;
        s.openList(1);
        bool stayedOpen = false;
        bool groupFocused = false;
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            auto *card = qobject_cast<kv::TFrm_Cari_Kart *>(d);
            type(card, u"UNVANI"_s, u"Yeni Bayi"_s);
            type(card, u"EMAIL"_s, u"Satis@Bayi.COM"_s);
            type(card, u"WEB"_s, u"WWW.Bayi.Com.TR"_s);
            card->kaydet();
            // A result of 0 together with an open dataset means that the refused save neither
            // finished the dialog nor dropped the pending row.
            stayedOpen = d->result() == 0 && kv::Frm_DataModule->Tbl_Cari_Kart->isActive();
            // focusWidget() gives the child that last received setFocus(), so the check does not
            // depend on the window being active.
            groupFocused = card->focusWidget() == card->groupBox();
            if (s.committed(u"SELECT COUNT(*) FROM REHBER"_s).toInt() != 3)
                stayedOpen = false; // nothing may be committed yet
            setGroup(card, 1);
            card->kaydet();
            return d->result();
        });
        kv::cari::musteriEkle(nullptr);
        QVERIFY(s.shown(u"Bir cari grup seçiniz."_s, u"Uyarı"_s, kv::ui::Icon::Warning));
        QVERIFY(stayedOpen);
        QVERIFY(groupFocused);
        // Joins five columns so that one comparison covers the record. In SQL a null operand makes
        // the whole || result null, so a column left empty fails the test as well. The e-mail and
        // web address were typed with capitals and are expected in lower case.
        QCOMPARE(s.committed(u"SELECT UNVANI || '|' || EMAIL || '|' || WEB || '|' || CARI_GRUP_ID || '|' || "
                             u"MUSTERI_TEMSILCISI FROM REHBER WHERE ID = 101"_s)
                     .toString(),
                 u"Yeni Bayi|satis@bayi.com|www.bayi.com.tr|1|Ayşe Demir"_s);
        // The list shows the group the customer was saved in: it becomes the current row.
        QCOMPARE(list()->value(u"ID"_s).toInt(), 101);
        QCOMPARE(kv::TFrm_Cari_Kart::mode, 0);
    }

    // The customer is saved in group 1 each time. With group 1 focused the list contains the new
    // row, so 101 becomes current. With group 2 focused it holds only customer 12, which stays
    // current. With grouping off every customer is listed, and 101 is current again.
    void savedCustomerBecomesTheListsCurrentRowWhenShown_data()
    {
        QTest::addColumn<int>("focusedGroup");
        QTest::addColumn<bool>("ungrouped");
        QTest::addColumn<int>("current");
        QTest::newRow("its own group") << 1 << false << 101;
        QTest::newRow("another group") << 2 << false << 12;
        QTest::newRow("all customers") << 2 << true << 101;
    }
    void savedCustomerBecomesTheListsCurrentRowWhenShown()
    {
        QFETCH(int, focusedGroup);
        QFETCH(bool, ungrouped);
        QFETCH(int, current);
        Session s;
        kv::TFrm_Cari_Sec selector; // its "Tümünü Göster" switches the shared list
        QVERIFY(selector.tree()->selectGroup(focusedGroup));
        if (ungrouped)
            selector.tumunuGoster();
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            auto *card = qobject_cast<kv::TFrm_Cari_Kart *>(d);
            type(card, u"UNVANI"_s, u"Yeni Müşteri"_s);
            setGroup(card, 1);
            card->kaydet();
            return d->result();
        });
        kv::cari::musteriEkle(nullptr);
        QCOMPARE(s.committed(u"SELECT CARI_GRUP_ID FROM REHBER WHERE ID = 101"_s).toInt(), 1);
        QCOMPARE(list()->value(u"ID"_s).toInt(), current);
        // The switch acts on the shared list, which outlives this selector, so it is set back
        // here.
        if (ungrouped)
            selector.tumunuGoster(); // the shared list goes back to the focused group
    }

    // The number is the mode passed to musteriEkle(): 2 puts the new customer into the current
    // quotation, 3 into the current order.
    void newCustomerGoesIntoTheOpenDocument_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("quotation") << 2;
        QTest::newRow("order") << 3;
    }
    void newCustomerGoesIntoTheOpenDocument()
    {
        QFETCH(int, mode);
        const QString table = mode == 2 ? u"TEKLIF"_s : u"SIPARIS"_s;
        Session s(kBaseData + QStringList{u"INSERT INTO %1 (ID, CARI_KART_ID) VALUES (5, 10)"_s.arg(table)});
        kv::Dataset *header = mode == 2 ? kv::Frm_DataModule->Tbl_Teklif : kv::Frm_DataModule->Tbl_Siparis;
        header->open();
        // The command writes into the header's current row, so document 5 has to be located before
        // the call.
        QVERIFY(header->locate(u"ID"_s, 5));
        // Opened before the customer exists, so finding 101 in it afterwards shows that the lookup
        // was read again.
        kv::Frm_DataModule->Tbl_Lkp_Cari->open();
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            auto *card = qobject_cast<kv::TFrm_Cari_Kart *>(d);
            type(card, u"UNVANI"_s, u"Belgeden Eklenen"_s);
            setGroup(card, 2);
            card->kaydet();
            return d->result();
        });
        kv::cari::musteriEkle(nullptr, mode);
        // The new customer is only a pending edit of the header: the dataset already gives 101
        // while the other connection still reads 10.
        QVERIFY(header->isEditing()); // the document editor saves the header
        QCOMPARE(header->value(u"CARI_KART_ID"_s).toInt(), 101);
        QCOMPARE(s.committed(u"SELECT CARI_KART_ID FROM %1 WHERE ID = 5"_s.arg(table)).toInt(), 10);
        QVERIFY(kv::Frm_DataModule->Tbl_Lkp_Cari->locate(u"ID"_s, 101));
        // Drops that pending edit before the Session disconnects.
        header->cancel();
    }

    void updateEditsTheFocusedCustomer()
    {
        Session s;
        s.openList(1);
        ListGrid g;
        // Source rows count from 0, so row 1 of group 1 is customer 11.
        QVERIFY(g.grid.setCurrentSourceRow(1));
        QVariant shownId;
        int cardMode = -1;
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            auto *card = qobject_cast<kv::TFrm_Cari_Kart *>(d);
            shownId = kv::Frm_DataModule->Tbl_Cari_Kart->value(u"ID"_s);
            cardMode = kv::TFrm_Cari_Kart::mode;
            type(card, u"YETKILI"_s, u"Mehmet Kaya"_s);
            card->kaydet();
            return d->result();
        });
        kv::cari::musteriGuncelle(nullptr, &g.grid);
        QCOMPARE(shownId.toInt(), 11);
        QCOMPARE(cardMode, 0);
        // Compares the statement character by character, including case and the double space.
        QCOMPARE(kv::Frm_DataModule->Tbl_Cari_Kart->selectSql(), u"Select * from Rehber where  ID = :ID"_s);
        QCOMPARE(s.committed(u"SELECT YETKILI FROM REHBER WHERE ID = 11"_s).toString(), u"Mehmet Kaya"_s);
        QCOMPARE(list()->value(u"YETKILI"_s).toString(), u"Mehmet Kaya"_s); // the list re-read
        // Still 100, the value set by the base data: editing an existing customer must not draw a
        // new id.
        QCOMPARE(s.generator("GEN_REHBER_ID"), 100);
    }

    void updateCancelKeepsTheCustomer()
    {
        Session s;
        s.openList(1);
        ListGrid g;
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            auto *card = qobject_cast<kv::TFrm_Cari_Kart *>(d);
            type(card, u"UNVANI"_s, u"Değişmemeli"_s);
            // type() has already passed the text to the dataset, so rejecting has to discard that
            // edit and not just close the window.
            card->reject(); // Escape
            return d->result();
        });
        kv::cari::musteriGuncelle(nullptr, &g.grid);
        QCOMPARE(s.committed(u"SELECT UNVANI FROM REHBER WHERE ID = 10"_s).toString(), u"Anadolu Ticaret"_s);
    }

    void updateAndNotesNeedARow()
    {
        Session s;
        s.openList(3); // a group without customers
        ListGrid g;
        bool opened = false;
        // No window may open at all. The hook notes any that does and rejects it at once, so a
        // failing test does not hang on it.
        kv::ui::ModalOpener::setHook([&](QDialog *) {
            opened = true;
            return int(QDialog::Rejected);
        });
        kv::cari::musteriGuncelle(nullptr, &g.grid);
        kv::cari::notlar(nullptr, &g.grid);
        QVERIFY(!opened);
        QVERIFY(s.shown(u"Değiştirilecek kayıt bulunumadı !"_s, u"Bilgi"_s, kv::ui::Icon::Information));
        QVERIFY(s.shown(u"Kayıt bulunamadı !"_s, u"Uyarı"_s, kv::ui::Icon::Warning));
    }

    // An empty message means that the yes/no question is the only dialog expected. The quotation
    // and order rows both refer to customer 10, and either one alone must block the deletion even
    // though the scripted answer is Yes.
    void customerDeletion_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QVariantList>("answers");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("deleted");
        const QString inUse = u"Kayıt kullanımda! Öncelikle teklif veya sipariş kaydını siliniz."_s;
        QTest::newRow("free, Yes") << QStringList() << QString() << QVariantList{true} << QString() << true;
        QTest::newRow("free, No") << QStringList() << QString() << QVariantList{false} << QString() << false;
        QTest::newRow("quotation") << QStringList{u"INSERT INTO TEKLIF (ID, CARI_KART_ID) VALUES (1, 10)"_s}
                                   << QString() << QVariantList{true} << inUse << false;
        QTest::newRow("order, no quotation")
            << QStringList{u"INSERT INTO SIPARIS (ID, CARI_KART_ID) VALUES (1, 10)"_s} << QString()
            << QVariantList{true} << inUse << false;
        // The filter acts on the grid only: the dataset keeps its two rows, yet the command must
        // find nothing to delete because no row is visible.
        QTest::newRow("filter hides every row") << QStringList() << u"yok böyle"_s << QVariantList{true}
                                                << u"Silinecek kayıt bulunumadı !"_s << false;
    }
    void customerDeletion()
    {
        QFETCH(QStringList, extra);
        QFETCH(QString, filter);
        QFETCH(QVariantList, answers);
        QFETCH(QString, message);
        QFETCH(bool, deleted);
        Session s(kBaseData + extra);
        s.openList(1);
        ListGrid g;
        if (!filter.isEmpty())
            g.grid.setFilterText(u"UNVANI"_s, filter);
        // Row 0 cannot be relied on as selectable when the filter hides it, so a failure here is
        // accepted in that case only.
        QVERIFY(g.grid.setCurrentSourceRow(0) || !filter.isEmpty());
        s.dialogs.answers = answers;
        kv::cari::musteriSil(nullptr, &g.grid);
        if (!message.isEmpty())
            QVERIFY(s.shown(message, u"Bilgi"_s, kv::ui::Icon::Information));
        else
            QCOMPARE(s.dialogs.records.size(), 1); // only the question
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM REHBER WHERE ID = 10"_s).toInt(), deleted ? 0 : 1);
        QCOMPARE(list()->rowCount(), deleted ? 1 : 2);
    }

    void deletionOfAnEmptyList()
    {
        Session s;
        s.openList(3);
        ListGrid g;
        kv::cari::musteriSil(nullptr, &g.grid);
        kv::cari::tumunuSil(nullptr, &g.grid);
        // The whole list of texts is compared, so this also proves that neither command asked for
        // confirmation first.
        QCOMPARE(s.dialogs.texts(), QStringList(2, u"Silinecek kayıt bulunumadı !"_s));
    }

    // Customer 10 is used by a quotation and 12 belongs to the unfocused group. After two Yes
    // answers only 11 goes, and the closing note counts the one customer that was kept. A No to
    // the second question deletes nothing and gives no note.
    void deleteAllKeepsOtherGroupsAndCustomersInUse_data()
    {
        QTest::addColumn<QVariantList>("answers");
        QTest::addColumn<QList<int>>("left");
        QTest::addColumn<QString>("note"); // said after the questions
        QTest::newRow("both Yes") << QVariantList{true, true} << QList<int>{10, 12}
                                  << u"1 kayıt teklif veya siparişlerde kullanıldığı için silinmedi."_s;
        QTest::newRow("second No") << QVariantList{true, false} << QList<int>{10, 11, 12} << QString();
    }
    void deleteAllKeepsOtherGroupsAndCustomersInUse()
    {
        QFETCH(QVariantList, answers);
        QFETCH(QList<int>, left);
        QFETCH(QString, note);
        Session s(kBaseData + QStringList{u"INSERT INTO TEKLIF (ID, CARI_KART_ID) VALUES (1, 10)"_s});
        s.openList(1);
        ListGrid g;
        s.dialogs.answers = answers;
        kv::cari::tumunuSil(nullptr, &g.grid);
        QList<int> committed;
        for (int id : {10, 11, 12})
            if (s.committed(u"SELECT COUNT(*) FROM REHBER WHERE ID = %1"_s.arg(id)).toInt() == 1)
                committed << id;
        QCOMPARE(committed, left);
        // Two questions plus the note make three texts; when the second answer is No, there are
        // just the two questions.
        QCOMPARE(s.dialogs.texts().size(), answers.size() + (note.isEmpty() ? 0 : 1));
        if (!note.isEmpty())
            QCOMPARE(s.dialogs.texts().last(), note);
    }

    void groupEditorAddsAndRenames()
    {
        Session s;
        // Opens the main tree's dataset before the editor, so that finding group 102 in it later
        // proves that it was refreshed.
        groups()->open();
        {
            kv::TFrm_Cari_Grup w;
            QCOMPARE(w.windowTitle(), u"Cari Grup - İşlemler"_s);
            QVERIFY(w.tree()->selectGroup(3));
            // Group 3 has parent 1, so its sibling becomes 101 under 1. The new group is then the
            // focused one, which makes the following subgroup 102 a child of 101.
            w.grupEkle(); // a sibling of "İstanbul"
            w.renameFocused(u"Ankara"_s);
            w.altGrupEkle(); // a child of the new group
            w.renameFocused(u"Çankaya"_s);
            QCOMPARE(w.tree()->currentGroupId().toInt(), 102);
            w.kaydet();
            QCOMPARE(w.result(), int(QDialog::Accepted));
        }
        QCOMPARE(
            s.committed(u"SELECT PR_PARENT || '/' || PR_NAME FROM CARI_GRUP WHERE PR_ID = 101"_s).toString(),
            u"1/Ankara"_s);
        QCOMPARE(
            s.committed(u"SELECT PR_PARENT || '/' || PR_NAME FROM CARI_GRUP WHERE PR_ID = 102"_s).toString(),
            u"101/Çankaya"_s);
        QVERIFY(groups()->locate(u"PR_ID"_s, 102)); // the main tree re-read
        QVERIFY(!kv::Frm_DataModule->Tbl_Cari_Grup->isActive());
    }

    void groupEditorAddsATopLevelGroupToAnEmptyTreeAndCancels()
    {
        // Replaces the base data, so there are no groups at all. With the generator at 40, the
        // first new group gets 41.
        Session s(QStringList{u"ALTER SEQUENCE GEN_CARI_GRUP_ID RESTART WITH 40"_s});
        {
            kv::TFrm_Cari_Grup w;
            w.grupEkle();
            QCOMPARE(w.tree()->currentGroupId().toInt(), 41);
            // A parent of -1 marks a top-level group, as in the base data.
            QCOMPARE(kv::Frm_DataModule->Tbl_Cari_Grup->value(u"PR_PARENT"_s).toInt(), -1);
            w.reject();
        }
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM CARI_GRUP"_s).toInt(), 0);
        QCOMPARE(s.generator("GEN_CARI_GRUP_ID"), 41);
    }

    // Group 1 has both subgroup 3 and customers, so its message shows which check comes first.
    // Group 2 has only customer 12, and group 3 has neither.
    void groupDeletion_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("subgroups and customers: subgroups first")
            << 1 << u"Önce Alt grup silinmeli !"_s << u"Uyarı"_s << false;
        QTest::newRow("customers") << 2 << u"Bu grup silinemez !"_s << u"Bilgi"_s << false;
        QTest::newRow("free") << 3 << QString() << QString() << true;
    }
    void groupDeletion()
    {
        QFETCH(int, group);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        QFETCH(bool, deleted);
        Session s;
        s.dialogs.answers = {true};
        {
            kv::TFrm_Cari_Grup w;
            QVERIFY(w.tree()->selectGroup(group));
            w.grupSil();
            // Saves after a refusal too, so a group removed only in the editor would show up as
            // missing in the committed count.
            w.kaydet();
        }
        if (message.isEmpty())
            QCOMPARE(s.dialogs.texts(), QStringList{u"Bu kaydı silmek istiyor musunuz?"_s});
        else
            QVERIFY(s.shown(message, caption, kv::ui::Icon::Information));
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM CARI_GRUP WHERE PR_ID = %1"_s.arg(group)).toInt(),
                 deleted ? 0 : 1);
    }

    // Target 1 writes to the quotation and 2 to the order. The last row is chosen each time: 11 in
    // group 1 and 12 in group 2. Group 3 is empty, so the document keeps customer 10.
    void selectorWritesIntoItsTarget_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("expected");
        QTest::newRow("quotation") << 1 << 1 << 11;
        QTest::newRow("order") << 2 << 2 << 12;
        QTest::newRow("empty list leaves the document") << 1 << 3 << 10;
    }
    void selectorWritesIntoItsTarget()
    {
        QFETCH(int, target);
        QFETCH(int, group);
        QFETCH(int, expected);
        Session s(kBaseData + QStringList{u"INSERT INTO TEKLIF (ID, CARI_KART_ID) VALUES (5, 10)"_s,
                                          u"INSERT INTO SIPARIS (ID, CARI_KART_ID) VALUES (5, 10)"_s});
        kv::Dataset *header = target == 1 ? kv::Frm_DataModule->Tbl_Teklif : kv::Frm_DataModule->Tbl_Siparis;
        header->open();
        QVERIFY(header->locate(u"ID"_s, 5));
        // Both values are static and have to be set before the window is built; its position is
        // checked right after construction.
        kv::TFrm_Cari_Sec::target = target;
        kv::TFrm_Cari_Sec::position = QPoint(40, 30);
        kv::TFrm_Cari_Sec w;
        QCOMPARE(w.windowTitle(), u"Müşteri Seçim"_s);
        QCOMPARE(w.pos(), QPoint(40, 30));
        QVERIFY(list()->isActive() && groups()->isActive());
        QVERIFY(w.tree()->selectGroup(group));
        // For the empty group this asks for row -1, so no customer is selected when musteriSec()
        // runs.
        w.grid()->setCurrentSourceRow(w.grid()->rowCount() - 1);
        w.musteriSec();
        QVERIFY(w.result() != -1 && !w.isVisible());
        QCOMPARE(header->value(u"CARI_KART_ID"_s).toInt(), expected);
        // The header goes into edit mode only if a customer was written; with the empty group it
        // must stay untouched.
        QCOMPARE(header->isEditing(), expected != 10);
        QVERIFY(list()->isActive()); // the shared datasets stay open
        QCOMPARE(s.committed(u"SELECT CARI_KART_ID FROM TEKLIF WHERE ID = 5"_s).toInt(), 10);
    }

    // One method switches both ways. Group 2 shows one row, the full list three, and the second
    // call returns to one. The button's caption names what the next press will do.
    void selectorShowsAllCustomersOrTheGroup()
    {
        Session s;
        kv::TFrm_Cari_Sec w;
        QVERIFY(w.tree()->selectGroup(2));
        QCOMPARE(w.grid()->rowCount(), 1);
        w.tumunuGoster();
        QCOMPARE(w.allButton()->text(), u"Gruplandır"_s);
        QCOMPARE(w.grid()->rowCount(), 3);
        w.tumunuGoster();
        QCOMPARE(w.allButton()->text(), u"Tümünü Göster"_s);
        QCOMPARE(w.grid()->rowCount(), 1);
    }

    void notesAreEditedAndSaved()
    {
        Session s;
        s.openList(1);
        ListGrid g;
        // Row 1 is customer 11, the only one in the base data with a note.
        QVERIFY(g.grid.setCurrentSourceRow(1));
        QString title;
        bool startsReadOnly = false, buttonsSwitch = false, buttonsBack = false;
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            auto *w = qobject_cast<kv::TFrm_Notlar *>(d);
            title = w->windowTitle();
            startsReadOnly = w->memo()->isReadOnly() && !w->kaydetButton()->isEnabled() &&
                             w->memo()->toPlainText() == u"eski not"_s;
            // Editing has to be switched on first, since the memo starts read-only and would
            // ignore the typed keys.
            w->notlariGuncelle();
            buttonsSwitch = !w->memo()->isReadOnly() && w->kaydetButton()->isEnabled() &&
                            !w->guncelleButton()->isEnabled() && !w->tamamButton()->isEnabled();
            w->memo()->selectAll();
            QTest::keyClicks(w->memo(), u"yeni not"_s);
            w->kaydet();
            buttonsBack = w->memo()->isReadOnly() && !w->kaydetButton()->isEnabled() &&
                          w->guncelleButton()->isEnabled() && w->tamamButton()->isEnabled();
            return int(QDialog::Accepted);
        });
        kv::cari::notlar(nullptr, &g.grid);
        QCOMPARE(title, u"Notlar: Boğaziçi Ltd ait notlar."_s);
        QVERIFY(startsReadOnly);
        QVERIFY(buttonsSwitch);
        QVERIFY(buttonsBack);
        QCOMPARE(s.committed(u"SELECT CAST(NOTLAR AS VARCHAR(100)) FROM REHBER WHERE ID = 11"_s).toString(),
                 u"yeni not"_s);
    }

    void notesOfTheDocumentCustomer()
    {
        Session s;
        kv::Dataset *notes = kv::Frm_DataModule->Tbl_Cari_Notlar;
        // The notes dataset takes its customer from this parameter, so it is set before opening.
        notes->setParam(u"ID"_s, 12); // as the editor reads its customer's notes
        notes->open();
        QVERIFY(notes->locate(u"ID"_s, 12));
        // A static setting that selects the source of the notes, so it must be in place before the
        // window is constructed.
        kv::TFrm_Notlar::mode = kv::TFrm_Notlar::DocumentCustomer;
        kv::TFrm_Notlar w;
        QCOMPARE(w.windowTitle(), u"Notlar: Çınar AŞ ait notlar."_s);
        w.notlariGuncelle();
        QTest::keyClicks(w.memo(), u"kaydedilmedi"_s);
        w.reject(); // Escape drops unsaved text
        QVERIFY(!notes->isEditing());
        // Customer 12 had no note to begin with, so null means that the typed text never reached
        // the database.
        QVERIFY(s.committed(u"SELECT CAST(NOTLAR AS VARCHAR(100)) FROM REHBER WHERE ID = 12"_s).isNull());
        // The Session's destructor does not reset this mode, so it is put back here for later
        // tests.
        kv::TFrm_Notlar::mode = kv::TFrm_Notlar::FocusedCustomer;
    }

    void customerPageCommandsUseTheRegisteredOpeners()
    {
        Session s;
        kv::TFrm_Ana_Form main;
        s.openList(1);
        // The callback is asked for the grid when a command needs it. It refers to the local main
        // window, so the openers must not outlive this test.
        kv::cari::registerOpeners([&] { return main.grid(kv::TFrm_Ana_Form::PageCari); });
        QStringList opened;
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            opened << d->windowTitle();
            return int(QDialog::Rejected);
        });
        main.grid(kv::TFrm_Ana_Form::PageCari)->setCurrentSourceRow(0);
        for (const QString &command : {u"Müşteri Ekle"_s, u"Müşteri Güncelle"_s, u"Cari Gruplar"_s})
            main.action(command)->trigger();
        // Adding and updating use the same card window, hence the same title twice. The order
        // shows that each action reached its own opener.
        QCOMPARE(opened,
                 (QStringList{u"Müşteri Tanımları"_s, u"Müşteri Tanımları"_s, u"Cari Grup - İşlemler"_s}));
        s.dialogs.answers = {true};
        main.action(u"Müşteri Sil"_s)->trigger();
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM REHBER WHERE ID = 10"_s).toInt(), 0);
        // Unregisters the commands while the main window still exists; otherwise they would keep a
        // reference to a destroyed local.
        for (const QString &name : {u"Cari Gruplar"_s, u"Müşteri Ekle"_s, u"Müşteri Güncelle"_s,
                                    u"Müşteri Sil"_s, u"Müşteri Tümünü Sil"_s, u"Notlar"_s})
            kv::WindowOpeners::set(name, {});
    }
};

// Supplies main() with an application object and runs the private slots as tests. The Q_OBJECT
// class is defined in this source file and not in a header, so its generated .moc has to be
// included below.
QTEST_MAIN(TestCari)
#include "test_cari.moc"
