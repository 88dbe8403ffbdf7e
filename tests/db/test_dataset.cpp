// Datasets of the main data module over a real, empty company database.

#include "TestSupport.h"

#include "data/DatasetModel.h"
#include "data/datamodul.h"
#include "fb/Blob.h"
#include "fb/Statement.h"

#include <QAbstractItemModelTester>
#include <QDate>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Gives a test its own empty company database in a temporary folder and a data module connected to
// it through the embedded engine, so no test sees another's rows. The helpers work the module's
// own datasets the way an editor does (append, setValue, post) and leave the new row current,
// which several tests rely on. The module's datasets run on several transactions, so a row posted
// on one has to be committed before a dataset on another can show it.
class DatasetTest : public ::testing::Test
{
protected:
    // The database file has to exist before the module connects. The path is kept because some
    // tests open a second connection to the same file.
    void SetUp() override
    {
        path = kvtest::makeCompanyDatabase(tmp.path());
        dm = std::make_unique<kv::TFrm_DataModule>();
        dm->connectToPath(kvtest::embedded(path));
    }

    // Opens the dataset on first use and leaves an already open one as it is. The key is read back
    // from the posted row, and callers store it as CARI_GRUP_ID. No commit is made here; a test
    // that reads through another transaction commits first.
    qint64 addGroup(const QString &name)
    {
        kv::Dataset *g = dm->Tbl_Cari_Grup;
        if (!g->isActive())
            g->open();
        g->append();
        g->setValue(u"PR_PARENT"_s, -1);
        g->setValue(u"PR_NAME"_s, name);
        g->post();
        return g->value(u"PR_ID"_s).toLongLong();
    }

    // The group must be a key that addGroup returned. The new customer stays the current row of
    // Tbl_Cari_Kart, so a test can go on editing it without a locate, and it stays uncommitted
    // until the test commits Tr_Kart.
    qint64 addCustomer(qint64 group, const QString &name)
    {
        kv::Dataset *c = dm->Tbl_Cari_Kart;
        if (!c->isActive())
            c->open();
        c->append();
        c->setValue(u"UNVANI"_s, name);
        c->setValue(u"CARI_GRUP_ID"_s, group);
        c->post();
        return c->value(u"ID"_s).toLongLong();
    }

    // A new TL quotation, current in Tbl_Teklif, with its (empty) lines open.
    void openNewQuotation()
    {
        kv::Dataset *head = dm->Tbl_Teklif;
        head->open();
        head->append();
        head->setValue(u"PARA_BIRIMI"_s, u"TL"_s);
        // Posted before the lines are opened, so that a line's TEKLIF_ID refers to a header
        // already in the table.
        head->post();
        dm->Tbl_Teklif_Satir->open();
    }

    // The order of these members matters: they are destroyed in reverse, so the module lets go of
    // the database before the folder that holds its file.
    kvtest::TempFolder tmp;
    QString path;
    std::unique_ptr<kv::TFrm_DataModule> dm;
};

// NOT_GOSTER is never set here. It is null while the row is new, 1 after a post with a note and 0
// after the note is cleared, so its values can come only from reading the row back after each
// post.
TEST_F(DatasetTest, PostReReadsTheRowWithDatabaseValues)
{
    kv::Dataset *c = dm->Tbl_Cari_Kart;
    c->open();
    c->append();
    c->setValue(u"UNVANI"_s, u"Işık Elektrik Ltd. Şti."_s);
    c->setValue(u"NOTLAR"_s, u"Önemli müşteri"_s);
    EXPECT_TRUE(c->value(u"NOT_GOSTER"_s).isNull()); // not computed until posted
    c->post();
    EXPECT_EQ(c->state(), kv::Dataset::State::Browse);
    EXPECT_EQ(c->value(u"NOT_GOSTER"_s).toInt(), 1);
    EXPECT_EQ(c->value(u"UNVANI"_s).toString(), u"Işık Elektrik Ltd. Şti."_s);

    // No separate call starts an edit: setValue on a browsed row does, and post ends it.
    c->setValue(u"NOTLAR"_s, QVariant());
    c->post();
    EXPECT_EQ(c->value(u"NOT_GOSTER"_s).toInt(), 0);
}

// The key is drawn at append, not at post, and cancel does not give it back: if the first row got
// 7, the next one gets 8. Generators stand outside transaction control, so gaps in the keys are
// normal.
TEST_F(DatasetTest, CancelledNewRowStillConsumedItsGeneratorValue)
{
    kv::Dataset *c = dm->Tbl_Cari_Kart;
    c->open();
    c->append();
    const qint64 first = c->value(u"ID"_s).toLongLong();
    EXPECT_GT(first, 0);
    c->cancel();
    EXPECT_EQ(c->rowCount(), 0);
    c->append();
    EXPECT_EQ(c->value(u"ID"_s).toLongLong(), first + 1);
    c->cancel();
    // Appointments take their keys from the quotation generator.
    dm->Tbl_Randevu->open();
    dm->Tbl_Randevu->append();
    const qint64 randevu = dm->Tbl_Randevu->value(u"ID"_s).toLongLong();
    dm->Tbl_Randevu->cancel();
    dm->Tbl_Teklif->open();
    dm->Tbl_Teklif->append();
    // Consecutive keys across two tables show the shared generator: an appointment that drew 12 is
    // followed by quotation 13. This holds because nothing else draws a key in between.
    EXPECT_EQ(dm->Tbl_Teklif->value(u"ID"_s).toLongLong(), randevu + 1);
    dm->Tbl_Teklif->cancel();
}

// The customer list is opened once and never requeried by hand; moving the group row is what
// changes it. The third group has no customers, so rows left over from the previous group would
// show.
TEST_F(DatasetTest, DetailFollowsTheMasterRow)
{
    const qint64 g1 = addGroup(u"Bayiler"_s);
    const qint64 g2 = addGroup(u"Kamu"_s);
    const qint64 g3 = addGroup(u"Boş Grup"_s);
    addCustomer(g1, u"A1"_s);
    addCustomer(g1, u"A2"_s);
    addCustomer(g2, u"B1"_s);
    // The customer card works on Tr_Kart; the list reads on Tr_Liste.
    dm->Tr_Kart.commitRetaining();
    dm->IBTransaction1.commitRetaining();

    kv::Dataset *groups = dm->Tbl_Cari_Grup_Liste;
    kv::Dataset *list = dm->Tbl_Cari_Liste;
    groups->open();
    list->open();
    // Reads by row index with valueAt, which leaves the list's current row where it is.
    auto names = [&] {
        QStringList out;
        for (int r = 0; r < list->rowCount(); ++r)
            out << list->valueAt(r, list->fieldIndex(u"UNVANI"_s)).toString();
        return out;
    };
    ASSERT_TRUE(groups->locate(u"PR_ID"_s, g1));
    EXPECT_EQ(names(), (QStringList{u"A1"_s, u"A2"_s}));
    ASSERT_TRUE(groups->locate(u"PR_ID"_s, g2));
    EXPECT_EQ(names(), QStringList{u"B1"_s});
    ASSERT_TRUE(groups->locate(u"PR_ID"_s, g3));
    EXPECT_TRUE(list->isEmpty());
}

TEST_F(DatasetTest, DetailPostReReadsTheMasterRow)
{
    kv::Dataset *t = dm->Tbl_Teklif;
    t->open();
    t->append();
    t->setValue(u"EVRAK_NO"_s, u"000001"_s);
    t->setValue(u"TARIH"_s, QDate(2024, 3, 5));
    t->post();
    // The test sets TARIH alone; 5, 3 and 2024 are computed by the database from 5 March 2024 and
    // come back with the post.
    EXPECT_EQ(t->value(u"GUN"_s).toInt(), 5);
    EXPECT_EQ(t->value(u"AY"_s).toInt(), 3);
    EXPECT_EQ(t->value(u"YIL"_s).toInt(), 2024);
    const qint64 id = t->value(u"ID"_s).toLongLong();

    kv::Dataset *lines = dm->Tbl_Teklif_Satir;
    lines->open();
    EXPECT_TRUE(lines->isEmpty());
    // Someone changes the header behind the dataset.
    dm->Tbl_Tmp->setSql(u"UPDATE TEKLIF SET PROJE_ADI = 'Yeni Proje' WHERE ID = :ID"_s);
    dm->Tbl_Tmp->setParam(u"ID"_s, id);
    dm->Tbl_Tmp->execute();
    // The dataset shows its own copy of the row, so an update made by another statement stays
    // unseen until the row is read again.
    EXPECT_TRUE(t->value(u"PROJE_ADI"_s).isNull());

    lines->append();
    lines->setValue(u"TEKLIF_ID"_s, id);
    lines->setValue(u"STOK_ADI"_s, u"Montaj hizmeti"_s);
    lines->setValue(u"MIKTAR"_s, 2.0);
    lines->setValue(u"BIRIM_FIYAT"_s, 49.75);
    lines->post();
    // The header row was re-read: the change behind it and the database's new total.
    EXPECT_EQ(t->value(u"PROJE_ADI"_s).toString(), u"Yeni Proje"_s);
    // 2 x 49.75 = 99.5, computed in the database when the line was posted.
    EXPECT_DOUBLE_EQ(t->value(u"GENEL_TOPLAM"_s).toDouble(), 99.5);
    EXPECT_EQ(lines->rowCount(), 1);

    // A detail of another master row is not shown; going back shows it again.
    t->append();
    t->post();
    EXPECT_TRUE(lines->isEmpty());
    ASSERT_TRUE(t->locate(u"ID"_s, id));
    EXPECT_EQ(lines->rowCount(), 1);
}

// The refusal comes at the first call that would change something, not at post, so no half-made
// edit is left behind and the old value still reads back. Lifting the flag makes the same open
// dataset writable again.
TEST_F(DatasetTest, ViewModeMakesTheDatasetReadOnly)
{
    addGroup(u"G"_s);
    kv::Dataset *g = dm->Tbl_Cari_Grup;
    g->setReadOnly(true);
    EXPECT_THROW(g->setValue(u"PR_NAME"_s, u"x"_s), fb::Error);
    EXPECT_THROW(g->append(), fb::Error);
    EXPECT_THROW(g->remove(), fb::Error);
    EXPECT_EQ(g->value(u"PR_NAME"_s).toString(), u"G"_s);
    g->setReadOnly(false);
    g->setValue(u"PR_NAME"_s, u"G2"_s);
    g->post();
    EXPECT_EQ(g->value(u"PR_NAME"_s).toString(), u"G2"_s);
}

TEST_F(DatasetTest, PicturesAndRichTextRoundTripThroughADataset)
{
    // 4 + 70000 + 2 = 70006 bytes, more than the 65535 one Firebird blob segment can hold, and
    // mostly zero bytes. A value cut at the end of a segment or at the first zero would not
    // compare equal below.
    QByteArray jpeg("\xFF\xD8\xFF\xE0", 4);
    jpeg.append(QByteArray(70000, '\0'));
    jpeg.append("\xFF\xD9", 2);
    // Escapes and directly written Turkish letters are mixed on purpose: the text has to come back
    // character for character, with nothing interpreted or converted.
    const QString rtf = u"{\\rtf1\\ansi\\ansicpg1254 Teknik \\'f6zellik: \\u305? ışık}"_s;

    kv::Dataset *s = dm->Tbl_Stok_Kart;
    s->open();
    s->append();
    s->setValue(u"STOK_ADI"_s, u"LED Projektör"_s);
    s->setValue(u"RESIM"_s, jpeg);
    s->setValue(u"TEKNIK_OZELLIK"_s, rtf);
    s->post();
    const qint64 id = s->value(u"ID"_s).toLongLong();
    dm->Tr_Kart.commitRetaining();

    // Changing another column leaves the blobs as they were.
    s->setValue(u"STOK_KODU"_s, u"LP-100"_s);
    s->post();
    dm->Tr_Kart.commitRetaining();

    // Read through a second dataset, so the values come from the database and not from the row
    // that Tbl_Stok_Kart still holds.
    kv::Dataset *other = dm->Tbl_Lkp_Stok;
    other->open();
    ASSERT_TRUE(other->locate(u"ID"_s, id));
    EXPECT_EQ(other->value(u"RESIM"_s).toByteArray(), jpeg);
    EXPECT_EQ(other->value(u"TEKNIK_OZELLIK"_s).toString(), rtf);
    EXPECT_EQ(other->value(u"STOK_KODU"_s).toString(), u"LP-100"_s);
}

TEST_F(DatasetTest, RequeryKeepsTheCurrentRowAndRetainingCommitKeepsTheDatasetOpen)
{
    const qint64 g = addGroup(u"G"_s);
    addCustomer(g, u"Bir"_s);
    const qint64 second = addCustomer(g, u"İki"_s);
    addCustomer(g, u"Üç"_s);
    kv::Dataset *c = dm->Tbl_Cari_Kart;
    // The last added customer is current at this point. Moving to the middle one makes sure that
    // requery finds the row by its key and does not merely land on the first or last.
    ASSERT_TRUE(c->locate(u"ID"_s, second));
    dm->Tr_Kart.commitRetaining();
    EXPECT_TRUE(c->isActive());
    c->requery();
    EXPECT_EQ(c->rowCount(), 3);
    EXPECT_EQ(c->value(u"ID"_s).toLongLong(), second);

    c->setValue(u"UNVANI"_s, u"Geri alınacak"_s);
    c->post();
    // Undoes the posted but uncommitted name and keeps the transaction going. The dataset is not
    // told about it, so the requery is needed to bring the old name back.
    dm->Tr_Kart.rollbackRetaining();
    c->requery();
    EXPECT_EQ(c->value(u"UNVANI"_s).toString(), u"İki"_s);
    EXPECT_EQ(c->value(u"ID"_s).toLongLong(), second);
}

TEST_F(DatasetTest, DeleteRemovesTheRowAndDocumentChildren)
{
    kv::Dataset *t = dm->Tbl_Teklif;
    t->open();
    t->append();
    t->post();
    const qint64 id = t->value(u"ID"_s).toLongLong();
    kv::Dataset *lines = dm->Tbl_Teklif_Satir;
    lines->open();
    for (int i = 0; i < 3; ++i) {
        lines->append();
        lines->setValue(u"TEKLIF_ID"_s, id);
        lines->post();
    }
    dm->Tbl_Odeme_Plani->open();
    dm->Tbl_Odeme_Plani->append();
    dm->Tbl_Odeme_Plani->setValue(u"TEKLIF_ID"_s, id);
    dm->Tbl_Odeme_Plani->post();
    // Only the header is removed here; the three lines and the payment row have to go with it.
    t->remove();
    EXPECT_TRUE(t->isEmpty());

    // Counted with SQL because the detail datasets would look empty anyway once their master row
    // is gone. RDB$DATABASE has exactly one row, so both counts arrive in a single fetch, and :ID,
    // used twice in the text, is set once.
    fb::Statement count(dm->IBDatabase, dm->IBTransaction,
                        u"SELECT (SELECT COUNT(*) FROM TEKLIF_SATIR WHERE TEKLIF_ID = :ID), "
                        "(SELECT COUNT(*) FROM ODEME_PLANI WHERE TEKLIF_ID = :ID) FROM RDB$DATABASE"_s);
    count.setParam(u"ID"_s, id);
    count.open();
    ASSERT_TRUE(count.fetch());
    EXPECT_EQ(count.value(0).toInt(), 0);
    EXPECT_EQ(count.value(1).toInt(), 0);
}

// A refused post leaves the new row in Insert state with its values, so one field can be corrected
// and the same row posted again.
TEST_F(DatasetTest, FailedPostKeepsThePendingEdit)
{
    kv::Dataset *k = dm->Tbl_Kur;
    k->open();
    k->append();
    k->setValue(u"KOD"_s, u"USD"_s.repeated(10)); // longer than the column
    EXPECT_THROW(k->post(), fb::Error);
    EXPECT_EQ(k->state(), kv::Dataset::State::Insert);
    k->setValue(u"KOD"_s, u"USD"_s);
    k->post();
    EXPECT_EQ(k->value(u"KOD"_s).toString(), u"USD"_s);
}

TEST_F(DatasetTest, ModelStaysConsistentThroughEdits)
{
    const qint64 g = addGroup(u"G"_s);
    kv::Dataset *c = dm->Tbl_Cari_Kart;
    kv::DatasetModel model(c);
    // In Fatal mode the tester ends the run on any inconsistent model signal, so the steps below
    // are checked even where nothing is asserted. The dataset is still closed here; its opening
    // inside addCustomer is watched too.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setEditable(true);
    addCustomer(g, u"Bir"_s);
    addCustomer(g, u"İki"_s);
    EXPECT_EQ(model.rowCount(), 2);
    const int col = model.columnOf(u"UNVANI"_s);
    ASSERT_GE(col, 0);
    EXPECT_EQ(model.data(model.index(1, col)).toString(), u"İki"_s);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Row 1 is current, yet row 0 is edited: setData moves the dataset to the row of the index,
    // sets the value and posts it at once, which is why the state is Browse again afterwards.
    EXPECT_TRUE(model.setData(model.index(0, col), u"Birinci"_s));
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(c->value(u"UNVANI"_s).toString(), u"Birinci"_s);
    EXPECT_EQ(c->state(), kv::Dataset::State::Browse);
    // Computed columns are not editable.
    EXPECT_FALSE(model.flags(model.index(0, model.columnOf(u"NOT_GOSTER"_s))) & Qt::ItemIsEditable);

    // A row that is not posted yet already counts in the model, and cancel takes it out again: 2,
    // 3, 2.
    c->append();
    EXPECT_EQ(model.rowCount(), 3);
    c->cancel();
    EXPECT_EQ(model.rowCount(), 2);
    c->first();
    c->remove();
    EXPECT_EQ(model.rowCount(), 1);
    c->requery();
    EXPECT_EQ(model.rowCount(), 1);
    c->close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(DatasetTest, ReadCommittedSeesOtherConnectionsCommits)
{
    const qint64 g = addGroup(u"G"_s);
    addCustomer(g, u"Bir"_s);
    dm->Tr_Kart.commitRetaining();
    dm->IBTransaction1.commitRetaining();

    // A second module with its own connection plays the other user; its transactions see the first
    // module's work only once that is committed.
    kv::TFrm_DataModule second;
    second.connectToPath(kvtest::embedded(path));
    second.Tbl_Cari_Kart->open();
    ASSERT_EQ(second.Tbl_Cari_Kart->rowCount(), 1);

    kv::Dataset *c = dm->Tbl_Cari_Kart;
    c->setValue(u"UNVANI"_s, u"Yeni Ünvan"_s);
    c->post();
    second.Tbl_Cari_Kart->refreshRow();
    EXPECT_EQ(second.Tbl_Cari_Kart->value(u"UNVANI"_s).toString(), u"Bir"_s); // not committed yet
    dm->Tr_Kart.commitRetaining();
    second.Tbl_Cari_Kart->refreshRow();
    EXPECT_EQ(second.Tbl_Cari_Kart->value(u"UNVANI"_s).toString(), u"Yeni Ünvan"_s);

    // The second user's edit of the same row waits for nobody: it fails at once.
    c->setValue(u"UNVANI"_s, u"Kilitli"_s);
    // Posted but not committed, so Tr_Kart holds this row until it commits or rolls back, and the
    // other module's post runs into it.
    c->post();
    second.Tbl_Cari_Kart->setValue(u"UNVANI"_s, u"Çakışma"_s);
    try {
        second.Tbl_Cari_Kart->post();
        FAIL() << "no lock conflict";
    } catch (const fb::Error &e) {
        EXPECT_TRUE(e.isLockConflict()) << e.message().toStdString();
    }
    // The loser of the conflict keeps the typed value and may post again later.
    EXPECT_EQ(second.Tbl_Cari_Kart->state(), kv::Dataset::State::Edit);
}

// The lookups the editors keep between openings: read again when another user's
// committed insert, rename or delete changed their table (the count alone would miss a
// rename), and not read at all while nothing changed.
TEST_F(DatasetTest, KeptLookupsAreReadAgainOnlyWhenTheirTableChanged)
{
    const qint64 g = addGroup(u"G"_s);
    addCustomer(g, u"Bir"_s);
    dm->Tr_Kart.commitRetaining();
    dm->IBTransaction1.commitRetaining();
    kv::Dataset *names = dm->Tbl_Lkp_Cari;
    // Moves the lookup's current row as it reads, and sorts the names so that the comparison does
    // not depend on the lookup's own order.
    const auto listed = [&] {
        QStringList out;
        for (int r = 0; r < names->rowCount(); ++r) {
            names->setCurrentRow(r);
            out << names->value(u"UNVANI"_s).toString();
        }
        out.sort();
        return out;
    };
    dm->openKeptLookups({names, dm->Tbl_Doviz_Lkp});
    ASSERT_TRUE(names->isActive());
    ASSERT_EQ(listed(), QStringList{u"Bir"_s});

    struct Case
    {
        const char *what;
        QString otherUser; // committed on a connection of its own; empty: nothing changes
        QStringList expected;
    };
    // The cases build on one another and must stay in this order: Bir; Bir and İki; Bir Ltd. and
    // İki; Bir Ltd. alone. The rename keeps the count at two, and the last case checks that a
    // change already taken in is not read a second time.
    const Case cases[] = {
        {"nothing changed", {}, {u"Bir"_s}},
        {"insert", u"INSERT INTO REHBER (ID, UNVANI) VALUES (GEN_ID(GEN_REHBER_ID, 1), 'İki')"_s, {u"Bir"_s, u"İki"_s}},
        {"rename", u"UPDATE REHBER SET UNVANI = 'Bir Ltd.' WHERE UNVANI = 'Bir'"_s, {u"Bir Ltd."_s, u"İki"_s}},
        {"delete", u"DELETE FROM REHBER WHERE UNVANI = 'İki'"_s, {u"Bir Ltd."_s}},
        {"nothing changed after a delete", {}, {u"Bir Ltd."_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.otherUser.isEmpty()) {
            fb::Attachment other;
            other.attach(kvtest::embedded(path));
            fb::Transaction tr(other);
            fb::executeImmediate(tr, c.otherUser);
            tr.commit();
        }
        // Created anew in each case, after the other user's commit, so it counts the resets of
        // this one call: none when nothing changed, exactly one otherwise.
        QSignalSpy reads(names, &kv::Dataset::rowsReset);
        dm->openKeptLookups({names, dm->Tbl_Doviz_Lkp});
        EXPECT_EQ(listed(), c.expected);
        EXPECT_EQ(reads.count(), c.otherUser.isEmpty() ? 0 : 1);
    }
}

// Details asked together with the lookups: one with rows is read, one without opens
// empty without a read of its own and still takes a new row.
TEST_F(DatasetTest, DetailsAskedTogetherOpenEmptyOnesWithoutReadingThem)
{
    openNewQuotation();
    kv::Dataset *plan = dm->Tbl_Odeme_Plani;
    kv::Dataset *files = dm->Tbl_Dosyalar;
    plan->open();
    plan->append();
    plan->setValue(u"TEKLIF_ID"_s, dm->Tbl_Teklif->value(u"ID"_s));
    plan->setValue(u"ACIKLAMA"_s, u"Peşin"_s);
    plan->post();
    // Closed again so that the row can come back only through the joint opening below.
    plan->close();
    files->close();

    // No lookups this time, only details. Both belong to the quotation that is current in
    // Tbl_Teklif, which therefore has to be open and on its row.
    dm->openKeptLookups({}, {plan, files});
    ASSERT_TRUE(plan->isActive());
    EXPECT_EQ(plan->rowCount(), 1);
    EXPECT_EQ(plan->value(u"ACIKLAMA"_s).toString(), u"Peşin"_s);
    ASSERT_TRUE(files->isActive());
    EXPECT_EQ(files->rowCount(), 0);
    // The fields are known although no row was read; without them the append below could not set
    // TEKLIF_ID.
    EXPECT_GE(files->fieldIndex(u"TEKLIF_ID"_s), 0);

    files->append();
    files->setValue(u"TEKLIF_ID"_s, dm->Tbl_Teklif->value(u"ID"_s));
    files->post();
    // Reads from the table, to show that the row added to the unread detail was really written and
    // belongs to this quotation.
    files->requery();
    EXPECT_EQ(files->rowCount(), 1);
}

// Database errors reach the user as Turkish sentences naming the field where one is
// known; the server's own text stays for "Ayrıntılar". Nothing is written.
TEST_F(DatasetTest, DatabaseErrorsAreToldInTurkish)
{
    const qint64 g = addGroup(u"G"_s);
    const qint64 existing = addCustomer(g, u"Bir"_s);
    kv::Dataset *c = dm->Tbl_Cari_Kart;
    kv::Dataset *head = dm->Tbl_Teklif;
    kv::Dataset *lines = dm->Tbl_Teklif_Satir;
    openNewQuotation();

    struct Case
    {
        const char *what;
        // Leaves a new row pending in ds; the loop below does the post.
        std::function<void()> edit;
        fb::Error::Kind kind;
        QString message; // the whole sentence, or its start when it ends with "…"
        kv::Dataset *ds;
    };
    // The texts and numbers sit just past a limit or far beyond it: 201 letters for a column of
    // 200, and 1e300 x 1e300 = 1e600, where each factor fits a double but the product exceeds its
    // maximum of about 1.8e308. The third case overwrites the key drawn at append with that of an
    // existing customer.
    const Case cases[] = {
        {"a name longer than its column",
         [&] {
             c->append();
             c->setValue(u"UNVANI"_s, QString(201, u'Ş'));
         },
         fb::Error::Kind::TextTooLong, u"'Ünvanı' en çok 200 karakter olabilir; girilen metin 201 karakter."_s, c},
        {"an amount too large to compute",
         [&] {
             lines->append();
             lines->setValue(u"TEKLIF_ID"_s, head->value(u"ID"_s));
             lines->setValue(u"MIKTAR"_s, 1e300);
             lines->setValue(u"BIRIM_FIYAT"_s, 1e300);
         },
         fb::Error::Kind::NumericOverflow, u"Hesaplanan bir değer çok büyük.…"_s, lines},
        {"a key that is taken",
         [&] {
             c->append();
             c->setValue(u"ID"_s, existing);
             c->setValue(u"UNVANI"_s, u"İki"_s);
         },
         fb::Error::Kind::DuplicateValue, u"Aynı değer başka bir kayıtta zaten var…"_s, c},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        k.edit();
        // Taken after the edit, so the pending row is included: with one customer stored it is 2,
        // and the cancel has to bring it back to 1.
        const int rowsBefore = k.ds->rowCount();
        try {
            k.ds->post();
            FAIL() << "accepted";
        } catch (const fb::Error &e) {
            EXPECT_EQ(e.kind(), k.kind) << e.details().toStdString();
            // The closing "…" is a mark for the test and not part of the message, so it is chopped
            // off before the start is compared.
            if (k.message.endsWith(u'…'))
                EXPECT_TRUE(e.message().startsWith(k.message.chopped(1))) << e.message().toStdString();
            else
                EXPECT_EQ(e.message(), k.message);
            EXPECT_FALSE(e.message().contains(u"exception"_s, Qt::CaseInsensitive));
        }
        EXPECT_TRUE(k.ds->isEditing()); // the user may correct it
        k.ds->cancel();
        EXPECT_EQ(k.ds->rowCount(), rowsBefore - 1);
    }
    // 200 Turkish letters fit: the limit counts characters, not bytes.
    c->append();
    // Ş takes two bytes in UTF-8, so this name is 400 bytes long and still has to be accepted.
    c->setValue(u"UNVANI"_s, QString(200, u'Ş'));
    EXPECT_NO_THROW(c->post());
}

// A post that changes nothing still reaches the database when asked to, so that its
// computations run again; a plain post of unchanged values writes nothing.
TEST_F(DatasetTest, PostAgainRunsTheComputationsOfAnUnchangedRow)
{
    kv::Dataset *head = dm->Tbl_Teklif;
    kv::Dataset *lines = dm->Tbl_Teklif_Satir;
    openNewQuotation();
    lines->append();
    lines->setValue(u"TEKLIF_ID"_s, head->value(u"ID"_s));
    lines->setValue(u"MIKTAR"_s, 2.0);
    lines->setValue(u"BIRIM_FIYAT"_s, 10.0);
    lines->post();
    // 2 x 10 = 20; the header was read again when its line was posted.
    ASSERT_DOUBLE_EQ(head->value(u"TOPLAM"_s).toDouble(), 20.0);

    // The stored total goes wrong behind the computations' back.
    fb::Statement st(dm->IBDatabase, dm->IBTransaction,
                     u"UPDATE TEKLIF SET TOPLAM = 0 WHERE ID = :ID"_s);
    // With the trigger active the update would compute the total afresh and the zero would not
    // stay. It is switched on again before the header is posted, because postAgain depends on it.
    dm->alterTrigger(u"Alter trigger T_TEKLIF_BU inactive"_s);
    st.setParam(u"ID"_s, head->value(u"ID"_s));
    st.execute();
    dm->alterTrigger(u"Alter trigger T_TEKLIF_BU active"_s);
    head->refreshRow();
    ASSERT_DOUBLE_EQ(head->value(u"TOPLAM"_s).toDouble(), 0.0);

    head->setValue(u"PARA_BIRIMI"_s, u"TL"_s); // the value it has
    // Nothing differs from the stored row, so nothing is written, the trigger does not run and the
    // wrong zero stays.
    head->post();
    EXPECT_DOUBLE_EQ(head->value(u"TOPLAM"_s).toDouble(), 0.0);
    head->postAgain();
    EXPECT_DOUBLE_EQ(head->value(u"TOPLAM"_s).toDouble(), 20.0);
}

// A long list read in the background: its rows come in the select's order, each once,
// while this copy adds a row, commits and rolls back (retaining) in the same transaction;
// the row the user is on stays his, a requery keeps it, and a locate finds unread rows.
TEST_F(DatasetTest, BackgroundReadKeepsOrderAndEveryRowOnce)
{
    const qint64 group = addGroup(u"Toptan"_s);
    {
        fb::Statement ins(dm->IBDatabase, dm->IBTransaction,
                          u"INSERT INTO REHBER (ID, UNVANI, CARI_GRUP_ID) VALUES (GEN_ID(GEN_REHBER_ID, 1), :U, :G)"_s);
        for (int i = 1; i <= 3000; ++i) {
            ins.setParam(u"U"_s, u"Müşteri %1"_s.arg(i, 4, 10, QChar(u'0')));
            ins.setParam(u"G"_s, group);
            ins.execute();
        }
    }
    dm->IBTransaction.commitRetaining();
    auto idsInDatabase = [&] {
        QList<qint64> ids;
        fb::Statement st(dm->IBDatabase, dm->IBTransaction, u"SELECT ID FROM REHBER ORDER BY ID"_s);
        st.open();
        while (st.fetch())
            ids << st.value(0).toLongLong();
        return ids;
    };
    // Taken before the dataset adds its own row, as the reference for order and completeness.
    const QList<qint64> before = idsInDatabase();
    ASSERT_EQ(before.size(), 3000);

    // A dataset of the test's own on IBTransaction, so that the commit and the rollback below hit
    // the very transaction its unfinished read runs in.
    kv::Dataset list(u"Liste"_s);
    list.setConnection(&dm->IBDatabase, &dm->IBTransaction);
    // ORDER BY the key walks the index: the cursor reads live and would meet the added row.
    list.setSelectSql(u"SELECT ID, UNVANI, CARI_GRUP_ID FROM REHBER ORDER BY ID"_s);
    list.setUpdateTable(u"REHBER"_s);
    list.setGenerator(dm->Tbl_Cari_Kart->generator());
    // Opening reads 100 rows; the remaining 2900 arrive while the event loop runs.
    list.setBackgroundFetch(100);
    kv::DatasetModel model(&list);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto listed = [&] {
        QList<qint64> ids;
        for (int r = 0; r < list.rowCount(); ++r)
            ids << list.valueAt(r, list.fieldIndex(u"ID"_s)).toLongLong();
        return ids;
    };

    list.open();
    ASSERT_TRUE(list.isFetching());
    ASSERT_EQ(list.rowCount(), 100);
    list.append();
    list.setValue(u"UNVANI"_s, u"Yeni Müşteri"_s);
    list.setValue(u"CARI_GRUP_ID"_s, group);
    list.post();
    const qint64 added = list.value(u"ID"_s).toLongLong();
    // Makes the added row permanent before the rollback below, which would otherwise remove it
    // from the table. The read has to survive both calls.
    dm->IBTransaction.commitRetaining();
    ASSERT_TRUE(list.setCurrentRow(40));
    dm->IBTransaction.rollbackRetaining();

    QSignalSpy finished(&list, &kv::Dataset::fetchFinished);
    // The read goes on only while events are processed. The limit on the passes turns a read that
    // never ends into a failed assertion instead of a hanging test.
    for (int i = 0; i < 1000 && list.isFetching(); ++i)
        QCoreApplication::processEvents();
    ASSERT_FALSE(list.isFetching());
    EXPECT_EQ(finished.size(), 1);
    // The new row was appended when 100 rows were there, so it stays at index 100 with the other
    // 2900 after it. The cursor meets it again at its place by key, and that second copy must not
    // be added.
    QList<qint64> expected = before.mid(0, 100);
    expected << added << before.mid(100);
    EXPECT_EQ(listed(), expected);
    EXPECT_EQ(list.currentRow(), 40);
    EXPECT_EQ(list.value(u"ID"_s).toLongLong(), before.at(40));

    // A requery reads on until the row the user was on, far beyond the first screenful.
    ASSERT_TRUE(list.setCurrentRow(2900));
    const qint64 far = list.value(u"ID"_s).toLongLong();
    list.requery();
    EXPECT_EQ(list.value(u"ID"_s).toLongLong(), far);

    // A locate of a row not read yet reads on; closing in the middle stops the read.
    list.close();
    list.open();
    ASSERT_TRUE(list.isFetching());
    EXPECT_TRUE(list.locate(u"ID"_s, before.at(2500)));
    EXPECT_EQ(list.value(u"ID"_s).toLongLong(), before.at(2500));
    // The locate does not stop at the row it found; it finishes the whole read.
    EXPECT_FALSE(list.isFetching());
    list.close();
    list.open();
    list.close();
    EXPECT_FALSE(list.isFetching());
    list.open();
    // Reads the rest at once without the event loop: 3000 inserted rows and the added one.
    list.fetchRemaining();
    EXPECT_EQ(list.rowCount(), 3001);
}

} // namespace
