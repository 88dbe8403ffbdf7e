// The Firebird wrapper against real databases: embedded, and the server that
// ./test.sh starts for the multi-user cases.

#include "TestSupport.h"

#include "fb/Attachment.h"
#include "fb/Blob.h"
#include "fb/Error.h"
#include "fb/ExecuteOnce.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"

#include <QDate>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks the database wrapper by round trips: statements write values, transactions settle them,
// and later reads or caught errors show what the server really kept. Tests built on the fixture
// start with a new embedded database holding table T and one sequence, and open their own
// transactions on its attachment; the plain tests make their own attachments. A statement depends
// on both an attachment and a transaction, so these are declared before it. Settings, locks and
// prepared statements are checked by detaching or by opening further attachments, since one
// connection cannot show what another sees.
class FbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = tmp.file(u"T.FDB"_s);
        att.create(kvtest::embedded(path));
        fb::Transaction tr(att);
        fb::executeImmediate(tr, u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, AD VARCHAR(100), "
                                  "TUTAR DOUBLE PRECISION, TARIH DATE, SAAT TIME, NOTLAR BLOB SUB_TYPE TEXT, "
                                  "RESIM BLOB SUB_TYPE BINARY, ORAN NUMERIC(15,4))"_s);
        fb::executeImmediate(tr, u"CREATE SEQUENCE GEN_T_ID"_s);
        // Firebird makes new tables usable to other transactions at commit, so without this the
        // tests' own transactions would not find T.
        tr.commit();
    }

    // Writes rows 1 to n with one statement executed repeatedly, only its parameters changing, so
    // ID 2 gets the text "Satır 2". The commit at the end is what lets the transactions a test
    // opens later see the rows. Call it once per test: a second call would repeat ID 1 and break
    // the primary key.
    void fillRows(int n)
    {
        fb::Transaction tr(att);
        fb::Statement ins(att, tr, u"INSERT INTO T (ID, AD) VALUES (:ID, :AD)"_s);
        for (int i = 1; i <= n; ++i) {
            ins.setParam(u"ID"_s, i);
            ins.setParam(u"AD"_s, u"Satır %1"_s.arg(i));
            ins.execute();
        }
        tr.commit();
    }

    // Members are destroyed in reverse order, so the attachment goes before the folder that holds
    // its database file.
    kvtest::TempFolder tmp;
    QString path;
    fb::Attachment att;
};

TEST_F(FbTest, NamedParametersBindByNameAlsoWithColonsInLiterals)
{
    fb::Transaction tr(att);
    // Two colons here must not count as parameters: the one inside the quoted 10:30 and the one in
    // the trailing SQL comment. Five names are therefore expected, in order of appearance and
    // without YOK.
    fb::Statement ins(att, tr,
                      u"INSERT INTO T (ID, AD, TUTAR, TARIH, SAAT) VALUES (:ID, 'saat 10:30 ' || :AD, :TUTAR, "
                      ":TARIH, :SAAT) -- :YOK\n"_s);
    EXPECT_EQ(ins.paramNames(), (QStringList{u"ID"_s, u"AD"_s, u"TUTAR"_s, u"TARIH"_s, u"SAAT"_s}));
    // Bound in a different order than they appear.
    ins.setParam(u"saat"_s, QTime(14, 5, 33));
    ins.setParam(u"TARIH"_s, QDate(2024, 12, 31));
    // Mixed case here and lower case for the time above both have to find the upper-case names in
    // the SQL, so the lookup must ignore case.
    ins.setParam(u"Tutar"_s, 1234.56);
    ins.setParam(u"AD"_s, u"Öğle:"_s);
    ins.setParam(u"ID"_s, 7);
    ins.execute();
    EXPECT_EQ(ins.affectedRows(), 1);

    // The name ID stands twice but is set once. If the value reached just the first place, the
    // second would compare NULL > 0, which is not true, and no row would come back.
    fb::Statement sel(att, tr, u"SELECT AD, TUTAR, TARIH, SAAT FROM T WHERE ID = :ID AND :ID > 0"_s);
    sel.setParam(u"ID"_s, 7);
    sel.open();
    ASSERT_TRUE(sel.fetch());
    EXPECT_EQ(sel.value(u"AD"_s).toString(), u"saat 10:30 Öğle:"_s);
    EXPECT_DOUBLE_EQ(sel.value(u"TUTAR"_s).toDouble(), 1234.56);
    EXPECT_EQ(sel.value(u"TARIH"_s).toDate(), QDate(2024, 12, 31));
    EXPECT_EQ(sel.value(u"SAAT"_s).toTime(), QTime(14, 5, 33));
    EXPECT_FALSE(sel.fetch());
    // YOK is not a parameter of this statement. An unknown name has to throw, or a misspelt one
    // would go unnoticed and leave its column NULL.
    EXPECT_THROW(sel.setParam(u"YOK"_s, 1), fb::Error);
}

TEST_F(FbTest, NullsAndScaledNumbersRoundTrip)
{
    fb::Transaction tr(att);
    fb::Statement ins(att, tr, u"INSERT INTO T (ID, AD, ORAN, TARIH) VALUES (:ID, :AD, :ORAN, :TARIH)"_s);
    ins.setParam(u"ID"_s, 1);
    // An empty QVariant is an explicit NULL, while TARIH is deliberately not set at all; both
    // routes must read back as null.
    ins.setParam(u"AD"_s, QVariant());
    // ORAN keeps four decimals, so 12.3456 fits exactly, as 123456 scaled by 10000. A scale lost
    // on the way in or out would shift the decimal point.
    ins.setParam(u"ORAN"_s, 12.3456);
    ins.execute();
    fb::Statement sel(att, tr, u"SELECT AD, ORAN, TARIH FROM T WHERE ID = 1"_s);
    sel.open();
    ASSERT_TRUE(sel.fetch());
    EXPECT_TRUE(sel.value(0).isNull());
    EXPECT_DOUBLE_EQ(sel.value(1).toDouble(), 12.3456);
    EXPECT_TRUE(sel.value(2).isNull()); // never set reads as NULL
}

TEST_F(FbTest, TurkishTextAndBinaryBlobsRoundTrip)
{
    // The phrase has 36 characters, so this makes 108,000. A blob segment's length is a 16-bit
    // number, so the text cannot be written or read in a single segment.
    const QString text = u"Çağrı İşleri Ğüşöç ıİ — teklif notu\n"_s.repeated(3000); // > 64 KB of UTF-8
    QByteArray picture(200000, Qt::Uninitialized);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator rnd(42);
    for (char &c : picture)
        c = static_cast<char>(rnd.bounded(256));
    picture[0] = '\0'; // binary data with zero bytes
    // The byte FF never occurs in valid UTF-8, so a picture passed through a text conversion would
    // come back changed.
    picture[1] = '\xFF';

    fb::Transaction tr(att);
    fb::Statement ins(att, tr, u"INSERT INTO T (ID, AD, NOTLAR, RESIM) VALUES (1, :AD, :NOTLAR, :RESIM)"_s);
    ins.setParam(u"AD"_s, u"İĞÜŞÖÇ ığüşöç"_s);
    ins.setParam(u"NOTLAR"_s, text);
    ins.setParam(u"RESIM"_s, picture);
    ins.execute();
    tr.commit();

    fb::Transaction tr2(att);
    fb::Statement sel(att, tr2, u"SELECT AD, NOTLAR, RESIM, CHAR_LENGTH(AD) FROM T"_s);
    sel.open();
    ASSERT_TRUE(sel.fetch());
    EXPECT_EQ(sel.value(0).toString(), u"İĞÜŞÖÇ ığüşöç"_s);
    // Six capitals, a space and six small letters make 13 characters. Each of the 12 letters takes
    // two bytes in UTF-8, so a byte count would give 25.
    EXPECT_EQ(sel.value(3).toInt(), 13); // stored as characters, not bytes
    ASSERT_EQ(sel.value(1).typeId(), qMetaTypeId<fb::BlobId>()); // read only on demand
    EXPECT_EQ(fb::loadBlobValue(tr2, sel.value(1).value<fb::BlobId>()).toString(), text);
    // The column's subtype decides the result: NOTLAR is a text blob and is compared as a string,
    // RESIM is binary and must arrive as a plain byte array.
    const QVariant pic = fb::loadBlobValue(tr2, sel.value(2).value<fb::BlobId>());
    EXPECT_EQ(pic.typeId(), QMetaType::QByteArray);
    EXPECT_EQ(pic.toByteArray(), picture);
}

TEST_F(FbTest, RetainingCommitAndRollbackKeepTheResultSetOpen)
{
    fillRows(500);
    fb::Transaction tr(att);
    fb::Statement sel(att, tr, u"SELECT ID FROM T ORDER BY ID"_s);
    fb::Statement upd(att, tr, u"UPDATE T SET AD = :AD WHERE ID = :ID"_s);
    sel.open();
    int seen = 0;
    // The count is tested before the fetch, so the loop stops without taking row 101. The other
    // way round, one row would be fetched and dropped at each of the two pauses, and the total
    // would be 498 instead of 500.
    while (seen < 100 && sel.fetch())
        ++seen;
    upd.setParam(u"AD"_s, u"kalıcı"_s);
    upd.setParam(u"ID"_s, 1);
    upd.execute();
    // An ordinary commit would close the open cursor. The retaining form makes row 1's change
    // permanent and lets the same result set go on from row 101.
    tr.commitRetaining();
    while (seen < 200 && sel.fetch())
        ++seen;
    upd.setParam(u"AD"_s, u"geri alınacak"_s);
    upd.setParam(u"ID"_s, 2);
    upd.execute();
    tr.rollbackRetaining();
    int last = 0;
    while (sel.fetch()) {
        ++seen;
        last = sel.value(0).toInt();
    }
    EXPECT_EQ(seen, 500);
    EXPECT_EQ(last, 500);
    EXPECT_TRUE(tr.isActive());

    // The retained commit is durable and the retained rollback undid only its own work.
    fb::Transaction other(att);
    // The first transaction is still active here, so this second one can see its change to row 1
    // just because that change was committed. Row 2 must show the text from fillRows again.
    fb::Statement chk(att, other, u"SELECT ID, AD FROM T WHERE ID IN (1, 2) ORDER BY ID"_s);
    chk.open();
    ASSERT_TRUE(chk.fetch());
    EXPECT_EQ(chk.value(1).toString(), u"kalıcı"_s);
    ASSERT_TRUE(chk.fetch());
    EXPECT_EQ(chk.value(1).toString(), u"Satır 2"_s);
}

TEST_F(FbTest, GeneratorsStepAndRejectOddNames)
{
    fb::Transaction tr(att);
    const qint64 a = fb::generatorValue(tr, u"GEN_T_ID"_s);
    const qint64 b = fb::generatorValue(tr, u"GEN_T_ID"_s);
    EXPECT_EQ(b, a + 1);
    tr.rollback(); // generators are outside transactions
    fb::Transaction tr2(att);
    // The rollback must not hand numbers back: if the first two calls gave 1 and 2, this one gives
    // 3. Numbers taken by a cancelled edit therefore leave gaps.
    EXPECT_EQ(fb::generatorValue(tr2, u"GEN_T_ID"_s), b + 1);
    // The argument has to be a plain sequence name; text that carries further SQL is refused with
    // an error.
    EXPECT_THROW(fb::generatorValue(tr2, u"GEN_T_ID, 100) FROM RDB$DATABASE --"_s), fb::Error);
}

TEST_F(FbTest, ServerErrorsCarryTheServersMessage)
{
    fb::Transaction tr(att);
    try {
        fb::Statement bad(att, tr, u"SELECT NO_SUCH_COLUMN FROM T"_s);
        bad.open();
        // FAIL records the failure and returns from the test body. It does not throw, so the catch
        // below cannot swallow it.
        FAIL() << "no error";
    } catch (const fb::Error &e) {
        // The user reads a Turkish sentence; the server's words stay for "Ayrıntılar".
        EXPECT_EQ(e.message(), u"Veri tabanı işlemi tamamlanamadı."_s);
        EXPECT_TRUE(e.details().contains(u"NO_SUCH_COLUMN"_s)) << e.details().toStdString();
        EXPECT_NE(e.sqlCode(), 0);
    }
    fb::Statement dup(att, tr, u"INSERT INTO T (ID) VALUES (1)"_s);
    dup.execute();
    try {
        // The same statement runs again with ID 1 already present, so the primary key refuses it.
        // The first row is still uncommitted, but a transaction sees its own work.
        dup.execute();
        FAIL() << "no error";
    } catch (const fb::Error &e) {
        EXPECT_EQ(e.kind(), fb::Error::Kind::DuplicateValue);
        EXPECT_TRUE(e.details().contains(u"PRIMARY"_s, Qt::CaseInsensitive) || e.details().contains(u"unique"_s))
            << e.details().toStdString();
    }
}

// A one-row answer asked without a prepare: the parameters reach the statement converted
// to its own types, it sees its transaction's rows, and nothing is cut, made up or empty.
TEST_F(FbTest, ExecuteOnceAnswersWithTheShapeItIsGiven)
{
    fb::Transaction tr(att);
    // Left uncommitted on purpose: the block's KAYIT column can find this row only if it runs
    // inside the same transaction.
    fb::executeImmediate(tr, u"INSERT INTO T (ID, AD) VALUES (5, 'Işık Çağrı')"_s);
    const QString block =
        u"EXECUTE BLOCK (AD VARCHAR(20) CHARACTER SET UTF8 = ?, N SMALLINT = ?, BOS INTEGER = ?) "
        "RETURNS (METIN VARCHAR(40), SAYI INTEGER, BOSMU SMALLINT, KAYIT VARCHAR(100)) AS BEGIN "
        "METIN = AD || '/' || N; SAYI = N * 2; BOSMU = IIF(BOS IS NULL, 1, 0); "
        "KAYIT = (SELECT AD FROM T WHERE ID = 5); SUSPEND; END"_s;
    // The shape lists the expected columns in the order of RETURNS, with a length for each text.
    // For the inputs "Öğle", 21 and null the row is "Öğle/21", 42, 1 and the name inserted above.
    const QList<fb::Returned> shape = {fb::Returned::text(40), fb::Returned::integer(), fb::Returned::integer(),
                                       fb::Returned::text(100)};
    const QVariantList row = fb::executeOnce(tr, block, {u"Öğle"_s, 21, QVariant()}, shape);
    ASSERT_EQ(row.size(), 4);
    EXPECT_EQ(row[0].toString(), u"Öğle/21"_s);
    EXPECT_EQ(row[1].toLongLong(), 42);
    EXPECT_EQ(row[2].toLongLong(), 1);
    EXPECT_EQ(row[3].toString(), u"Işık Çağrı"_s);

    // A statement that gives no row is an error, not a row of nulls.
    EXPECT_THROW(fb::executeOnce(tr, u"EXECUTE BLOCK RETURNS (A INTEGER) AS BEGIN IF (1 = 0) THEN SUSPEND; END"_s,
                                 {}, {fb::Returned::integer()}),
                 fb::Error);

    // A parameter the statement's type cannot hold, an answer longer than the shape given
    // and a statement the server refuses are errors, not cut or empty values.
    EXPECT_THROW(fb::executeOnce(tr, block, {u"çok uzun bir ad, yirmiden uzun"_s, 1, QVariant()}, shape), fb::Error);
    // The inputs are those that worked above, but "Öğle/21" has seven characters and the shape now
    // allows three, so the call must throw instead of returning "Öğl".
    EXPECT_THROW(fb::executeOnce(tr, block, {u"Öğle"_s, 21, QVariant()},
                                 {fb::Returned::text(3), fb::Returned::integer(), fb::Returned::integer(),
                                  fb::Returned::text(100)}),
                 fb::Error);
    try {
        fb::executeOnce(tr, u"EXECUTE BLOCK RETURNS (A INTEGER) AS BEGIN A = (SELECT NO_SUCH FROM T); SUSPEND; END"_s,
                        {}, {fb::Returned::integer()});
        FAIL() << "no error";
    } catch (const fb::Error &e) {
        EXPECT_TRUE(e.details().contains(u"NO_SUCH"_s)) << e.details().toStdString();
    }
}

// A bulk load runs with a larger cache and without forced writes, and must leave the
// database as it was: both are kept in the database's header, set through the attach.
TEST_F(FbTest, AttachParametersSetCacheAndWriteMode)
{
    // The fixture's connection is closed first, so that the attaches below open the database anew
    // instead of joining one already open with its old settings.
    att.detach();
    // The attachment ends with the lambda, so whatever the next reading shows was stored in the
    // database and not just held by this connection.
    const auto attachWith = [&](const fb::ConnectionParams &params) {
        fb::Attachment a;
        a.attach(params);
    };
    const auto current = [&] {
        fb::Attachment a;
        a.attach(kvtest::embedded(path));
        fb::Transaction tr(a);
        fb::Statement st(a, tr, u"SELECT MON$FORCED_WRITES, MON$PAGE_BUFFERS FROM MON$DATABASE"_s);
        st.open();
        // EXPECT and not ASSERT, because ASSERT returns without a value and would not compile in a
        // lambda that returns a pair.
        EXPECT_TRUE(st.fetch());
        return std::pair{st.value(0).toInt(), st.value(1).toInt()};
    };
    const int serverDefault = current().second;
    // The size must differ from the default, or the cases could not tell a change from no change:
    // a default of 4096 gives 6144, a default of 2048 gives 4096.
    const int larger = serverDefault == 4096 ? 6144 : 4096; // a size the server would not pick itself
    struct Case
    {
        fb::ConnectionParams::Writes writes;
        // Zero leaves the stored cache size alone, and -1 goes back to the server's default.
        int buffers;
        int forcedAfter;
        int buffersAfter;
    };
    // The order matters, as each case starts from what the one before left. The second passes
    // because the first turned forced writes off and stored the larger cache; the third restores
    // both.
    const Case cases[] = {
        {fb::ConnectionParams::Writes::Async, larger, 0, larger},
        {fb::ConnectionParams::Writes::Unchanged, 0, 0, larger}, // both stay as the last attach left them
        {fb::ConnectionParams::Writes::Forced, -1, 1, serverDefault},
    };
    for (const Case &c : cases) {
        fb::ConnectionParams params = kvtest::embedded(path);
        params.writes = c.writes;
        params.pageBuffers = c.buffers;
        attachWith(params);
        const auto [forced, buffers] = current();
        EXPECT_EQ(forced, c.forcedAfter) << static_cast<int>(c.writes);
        EXPECT_EQ(buffers, c.buffersAfter) << static_cast<int>(c.writes);
    }
}

TEST(FbAttach, MissingDatabaseFailsWithTheClientsMessageAndCreatesNothing)
{
    kvtest::TempFolder tmp;
    const QString missing = tmp.file(u"yok/FIRMA.FDB"_s);
    fb::Attachment att;
    try {
        att.attach(kvtest::embedded(missing));
        FAIL() << "attached to a missing file";
    } catch (const fb::Error &e) {
        EXPECT_EQ(e.kind(), fb::Error::Kind::FileUnreachable) << e.details().toStdString();
        EXPECT_EQ(e.message(), u"Veri tabanı dosyası bulunamadı ya da açılamadı."_s);
        EXPECT_TRUE(e.details().contains(u"yok/FIRMA.FDB"_s) || e.details().contains(u"No such file"_s))
            << e.details().toStdString();
    }
    // A failed attach must leave the object detached, so that callers can rely on isAttached after
    // catching the error.
    EXPECT_FALSE(att.isAttached());
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(FbAttach, UnreachableServerFailsWithTheClientsMessage)
{
    fb::Attachment att;
    // Port 1 on the loopback: nothing listens there.
    try {
        // The form is host/port:path. The connection is refused before the file name or password
        // is looked at, which is why the kind differs from that of a missing file.
        att.attach({u"127.0.0.1/1:/tmp/yok.fdb"_s, u"SYSDBA"_s, u"x"_s});
        FAIL() << "attached to nothing";
    } catch (const fb::Error &e) {
        EXPECT_EQ(e.kind(), fb::Error::Kind::ConnectFailed) << e.details().toStdString();
        EXPECT_TRUE(e.message().startsWith(u"Veri tabanı sunucusuna bağlanılamadı."_s));
        EXPECT_TRUE(e.details().contains(u"127.0.0.1"_s) || e.details().contains(u"connect"_s, Qt::CaseInsensitive))
            << e.details().toStdString();
    }
}

// A no-wait update of a row held by another connection's open transaction fails at once.
void expectLockConflict(const fb::ConnectionParams &p)
{
    // Needs rows 1 and 2 of T already committed in the database the parameters name, as both
    // connections must see them.
    fb::Attachment a, b;
    a.attach(p);
    b.attach(p);
    fb::Transaction ta(a), tb(b);
    fb::Statement ua(a, ta, u"UPDATE T SET AD = 'A' WHERE ID = 1"_s);
    ua.execute();
    fb::Statement ub(b, tb, u"UPDATE T SET AD = 'B' WHERE ID = 1"_s);
    try {
        ub.execute();
        // FAIL leaves just this helper, so the calling test still goes on to its own clean-up.
        FAIL() << "the second update did not fail";
    } catch (const fb::Error &e) {
        EXPECT_TRUE(e.isLockConflict());
        // Firebird 3 reports a row held by another no-wait transaction this way.
        EXPECT_TRUE(e.details().contains(u"update conflicts with concurrent update"_s)) << e.details().toStdString();
        EXPECT_TRUE(e.message().startsWith(u"Bu kayıt şu anda başka bir kullanıcı tarafından düzenleniyor."_s));
    }
    // Other rows stay free, and the row is free again once the holder commits.
    fb::Statement ub2(b, tb, u"UPDATE T SET AD = 'B' WHERE ID = 2"_s);
    // The failed update undid only itself. Its transaction stays usable and can still change row
    // 2, which the other connection never touched.
    EXPECT_NO_THROW(ub2.execute());
    ta.commit();
    tb.rollback();
    // A new transaction is needed because the earlier one began before the holder's commit and,
    // depending on its isolation, might not accept the newer version of row 1.
    fb::Transaction tb2(b);
    fb::Statement ub3(b, tb2, u"UPDATE T SET AD = 'B' WHERE ID = 1"_s);
    EXPECT_NO_THROW(ub3.execute());
    tb2.commit();
}

// A connection keeps what it prepared: the same text prepared again runs with new
// values in another transaction, a schema change or a new connection is never served
// a statement prepared before it.
TEST_F(FbTest, PreparedStatementsAreKeptPerConnectionUntilTheSchemaChanges)
{
    fillRows(3);
    const QString byId = u"SELECT AD FROM T WHERE ID = :ID"_s;
    {
        fb::Transaction tr(att);
        fb::Statement st(att, tr, byId);
        st.setParam(u"ID"_s, 1);
        ASSERT_TRUE(st.executeSingleton());
        EXPECT_EQ(st.value(0).toString(), u"Satır 1"_s);
        fb::Statement all(att, tr, u"SELECT * FROM T"_s);
        // Preparing is enough to learn the columns; nothing is executed. T has eight at this
        // point.
        all.prepare();
        EXPECT_EQ(all.columnCount(), 8);
    }
    {
        fb::Transaction other(att);
        fb::Statement again(att, other, byId);
        again.setParam(u"ID"_s, 3);
        ASSERT_TRUE(again.executeSingleton());
        EXPECT_EQ(again.value(0).toString(), u"Satır 3"_s);
        fb::executeImmediate(other, u"ALTER TABLE T ADD YENI INTEGER"_s);
        other.commit();
    }
    {
        fb::Transaction tr(att);
        fb::Statement all(att, tr, u"SELECT * FROM T"_s);
        all.prepare();
        // A statement kept from before the ALTER would still report eight columns. The added one
        // comes last, at index 8.
        EXPECT_EQ(all.columnCount(), 9);
        EXPECT_EQ(all.column(8).name, u"YENI"_s);
    }
    att.detach();
    // Handles prepared on the old connection are worthless on the new one, so the familiar text
    // has to be prepared afresh and still give the right row.
    att.attach(kvtest::embedded(path));
    fb::Transaction tr(att);
    fb::Statement st(att, tr, byId);
    st.setParam(u"ID"_s, 2);
    ASSERT_TRUE(st.executeSingleton());
    EXPECT_EQ(st.value(0).toString(), u"Satır 2"_s);
}

TEST_F(FbTest, LockConflictEmbedded)
{
    fillRows(2);
    att.detach();
    expectLockConflict(kvtest::embedded(path));
}

TEST(FbServer, LockConflictThroughTheServer)
{
    if (!kvtest::serverAvailable())
        GTEST_SKIP() << "no test server configured (./test.sh starts one)";
    // The random number keeps runs that share the server's folder from meeting each other's files.
    const QString file = kvtest::serverFolder() + u"/lock_%1.fdb"_s.arg(QRandomGenerator::global()->generate());
    {
        fb::Attachment att;
        att.create(kvtest::server(file));
        fb::Transaction tr(att);
        fb::executeImmediate(tr, u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, AD VARCHAR(10))"_s);
        // The table must be committed before rows can go into it; retaining keeps the same
        // transaction for the inserts.
        tr.commitRetaining();
        fb::executeImmediate(tr, u"INSERT INTO T VALUES (1, 'x')"_s);
        fb::executeImmediate(tr, u"INSERT INTO T VALUES (2, 'y')"_s);
        tr.commit();
    }
    expectLockConflict(kvtest::server(file));
    fb::Attachment att;
    // Dropping needs a live connection, and those used so far are closed, so one is opened just
    // for that.
    att.attach(kvtest::server(file));
    att.dropDatabase();
}

// What the server says of a connection as the program makes it: encrypted on the wire
// and compressed, and still carrying text, numbers and blobs whole.
TEST(FbServer, ConnectionsAreEncryptedAndCompressed)
{
    if (!kvtest::serverAvailable())
        GTEST_SKIP() << "no test server configured (./test.sh starts one)";
    const QString file = kvtest::serverFolder() + u"/wire_%1.fdb"_s.arg(QRandomGenerator::global()->generate());
    fb::Attachment att;
    att.create(kvtest::server(file));
    // Also drops the database when an ASSERT returns early. The guard is declared after the
    // attachment but before the later transaction and statements, so these are destroyed first and
    // the attachment last.
    const auto drop = qScopeGuard([&] { att.dropDatabase(); });
    {
        fb::Transaction tr(att);
        fb::Statement ctx(att, tr,
                          u"SELECT RDB$GET_CONTEXT('SYSTEM', 'WIRE_ENCRYPTED'), "
                          "RDB$GET_CONTEXT('SYSTEM', 'WIRE_COMPRESSED') FROM RDB$DATABASE"_s);
        ASSERT_TRUE(ctx.executeSingleton());
        EXPECT_EQ(ctx.value(0).toString(), u"TRUE"_s);
        EXPECT_EQ(ctx.value(1).toString(), u"TRUE"_s);

        fb::executeImmediate(tr, u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, AD VARCHAR(200), "
                                  "TUTAR DOUBLE PRECISION, NOTLAR BLOB SUB_TYPE TEXT)"_s);
        tr.commit();
    }
    // Enough rows that the fetch spans several compressed packets.
    const QString longText = QString(u"Çağrı şöyle: ıİğĞüÜşŞöÖçÇ "_s).repeated(40);
    fb::Transaction tr(att);
    fb::Statement ins(att, tr, u"INSERT INTO T (ID, AD, TUTAR, NOTLAR) VALUES (:ID, :AD, :TUTAR, :NOTLAR)"_s);
    for (int i = 1; i <= 500; ++i) {
        ins.setParam(u"ID"_s, i);
        ins.setParam(u"AD"_s, u"Müşteri %1 Ş.T.İ."_s.arg(i));
        ins.setParam(u"TUTAR"_s, i * 1.25);
        // One long text of 1,040 characters sits in the middle of the rows, so a blob has to
        // arrive whole between rows without such text.
        ins.setParam(u"NOTLAR"_s, i == 250 ? longText : QString());
        ins.execute();
    }
    tr.commitRetaining();
    fb::Statement sel(att, tr, u"SELECT ID, AD, TUTAR, NOTLAR FROM T ORDER BY ID"_s);
    // Set before opening, so that fetched rows carry the blob's text itself; otherwise the column
    // would hold a blob id to be loaded separately.
    sel.setReadBlobs(true);
    sel.open();
    int rows = 0;
    while (sel.fetch()) {
        ++rows;
        // IDs run from 1 in sorted order, so the row counter doubles as the expected ID, and a
        // lost or repeated row stops the test where it happens.
        ASSERT_EQ(sel.value(0).toInt(), rows);
        ASSERT_EQ(sel.value(1).toString(), u"Müşteri %1 Ş.T.İ."_s.arg(rows));
        ASSERT_DOUBLE_EQ(sel.value(2).toDouble(), rows * 1.25);
        if (rows == 250) {
            EXPECT_EQ(sel.value(3).toString(), longText);
        }
    }
    sel.close();
    // The checks inside the loop would also pass if the fetch ended early, so the total is
    // compared as well.
    EXPECT_EQ(rows, 500);
    tr.commit();
}

} // namespace
