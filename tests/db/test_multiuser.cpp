// Several copies of the program on one company database through the Firebird server:
// each "copy" is a main data module with a connection of its own, as on two desks.

#include "TcpRelay.h"
#include "TestSupport.h"

#include "data/datamodul.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <random>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kQuotation = 401;
const QList<qint64> kLines = {601, 602, 603};

// One desk: its own connection, the quotation 401 open with its lines.
struct Copy
{
    std::unique_ptr<kv::TFrm_DataModule> dm = std::make_unique<kv::TFrm_DataModule>();
    kv::Dataset *head = dm->Tbl_Teklif;
    kv::Dataset *lines = dm->Tbl_Teklif_Satir;

    explicit Copy(const fb::ConnectionParams &p)
    {
        dm->connectToPath(p);
        head->setSelectSql(head->selectSql() + u" WHERE T.ID = :ID"_s);
        head->setParam(u"ID"_s, kQuotation);
        head->open();
        lines->open();
    }
    void save() { dm->IBTransaction.commitRetaining(); }
    void line(qint64 id)
    {
        if (!lines->locate(u"ID"_s, id))
            throw std::runtime_error("line not shown");
    }
};

class MultiUser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!kvtest::serverAvailable())
            GTEST_SKIP() << "no test server configured (./test.sh starts one)";
        const QString name = u"multi_%1.fdb"_s.arg(QRandomGenerator::global()->generate());
        file = kvtest::makeCompanyDatabase(kvtest::serverFolder(), name);
        kvtest::shareWithServer(file);
        fb::Attachment att;
        att.attach(server());
        fb::Transaction tr(att);
        fb::executeImmediate(tr, u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, REVIZYON, EVRAK_NO, PARA_BIRIMI, "
                                 "UYGULANAN_KUR, TEKLIF_SON_DURUM, TEKLIFIN_KONUSU, TESLIM_YERI) VALUES "
                                 "(401, 1, 0, 'T-401', 'TL', 1, 'BEKLEMEDE', 'Aydınlatma', 'Şantiye')"_s);
        for (const qint64 id : kLines)
            fb::executeImmediate(tr, u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, STOK_ADI, MIKTAR, BIRIM_FIYAT, "
                                     "KDV_ORANI, TEKLIF_KUR, TEKLIF_PARA_BIRIMI) VALUES (%1, 401, 'Kablo %1', 1, 10, "
                                     "20, 1, 'TL')"_s.arg(id));
        tr.commit();
    }
    void TearDown() override
    {
        if (!file.isEmpty())
            QFile::remove(file);
    }
    fb::ConnectionParams server() const { return kvtest::server(file); }

    // What a third user sees now.
    QVariant committed(const QString &sql) const
    {
        fb::Attachment att;
        att.attach(server());
        fb::Transaction tr(att);
        fb::Statement st(att, tr, sql);
        st.setReadBlobs(true);
        st.open();
        return st.fetch() ? st.value(0) : QVariant();
    }

    QString file;
};

TEST_F(MultiUser, EditsOfDifferentColumnsBothSurvive)
{
    Copy a(server()), b(server()); // both opened before either saves

    a.head->setValue(u"TEKLIFIN_KONUSU"_s, u"Güneş paneli"_s);
    a.head->post();
    a.save();
    b.head->setValue(u"TESLIM_YERI"_s, u"Depo"_s);
    b.head->post();
    b.save();
    EXPECT_EQ(committed(u"SELECT TEKLIFIN_KONUSU FROM TEKLIF WHERE ID = 401"_s).toString(), u"Güneş paneli"_s);
    EXPECT_EQ(committed(u"SELECT TESLIM_YERI FROM TEKLIF WHERE ID = 401"_s).toString(), u"Depo"_s);
    // B's copy shows what is stored now, A's subject included.
    EXPECT_EQ(b.head->value(u"TEKLIFIN_KONUSU"_s).toString(), u"Güneş paneli"_s);

    // The same on a line: A's quantity and B's discount, and totals of both.
    a.line(602);
    b.line(602);
    a.lines->setValue(u"MIKTAR"_s, 99.0);
    a.lines->post();
    a.save();
    b.lines->setValue(u"ISK_1"_s, 10.0);
    b.lines->post();
    b.save();
    EXPECT_EQ(committed(u"SELECT MIKTAR FROM TEKLIF_SATIR WHERE ID = 602"_s).toDouble(), 99.0);
    EXPECT_EQ(committed(u"SELECT ISK_1 FROM TEKLIF_SATIR WHERE ID = 602"_s).toDouble(), 10.0);
    // 99 × 10 less 10 % is 891, plus 20 % VAT; the two other lines 12 each.
    EXPECT_DOUBLE_EQ(committed(u"SELECT SATIR_TOPLAM FROM TEKLIF_SATIR WHERE ID = 602"_s).toDouble(), 1069.2);
    EXPECT_DOUBLE_EQ(committed(u"SELECT GENEL_TOPLAM FROM TEKLIF WHERE ID = 401"_s).toDouble(), 1069.2 + 24.0);
}

TEST_F(MultiUser, EditOfTheSameColumnIsRefusedAndNothingIsOverwritten)
{
    struct Case
    {
        const char *what;
        bool line;
        QString column;
        QVariant mine, theirs;
        QString caption;
    };
    const Case cases[] = {
        {"header subject", false, u"TEKLIFIN_KONUSU"_s, u"Benim konum"_s, u"Onların konusu"_s, u"Teklifin Konusu"_s},
        {"line quantity", true, u"MIKTAR"_s, 5.0, 99.0, u"Miktar"_s},
        {"rich text of the header", false, u"ON_YAZI"_s, u"{\\rtf1 benim}"_s, u"{\\rtf1 onların}"_s, u"Ön Yazı"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Copy a(server()), b(server());
        kv::Dataset *da = c.line ? a.lines : a.head;
        kv::Dataset *db = c.line ? b.lines : b.head;
        if (c.line) {
            a.line(601);
            b.line(601);
        }
        // B has read the value before A saved a new one (blobs are read when shown).
        (void)db->value(c.column);
        da->setValue(c.column, c.theirs);
        da->post();
        a.save();

        db->setValue(c.column, c.mine);
        try {
            db->post();
            FAIL() << "the second edit of the same column was accepted";
        } catch (const fb::Error &e) {
            EXPECT_EQ(e.kind(), fb::Error::Kind::RowChanged);
            EXPECT_EQ(e.message(),
                      u"Bu kayıt siz düzenlerken başka bir kullanıcı tarafından değiştirildi: %1."_s.arg(c.caption));
        }
        // Re-read, not overwritten: B now shows A's value and has nothing pending.
        EXPECT_EQ(db->state(), kv::Dataset::State::Browse);
        EXPECT_EQ(db->value(c.column), c.theirs);
        b.save();
        const QString table = c.line ? u"TEKLIF_SATIR"_s : u"TEKLIF"_s;
        const QString id = c.line ? u"601"_s : u"401"_s;
        EXPECT_EQ(committed(u"SELECT %1 FROM %2 WHERE ID = %3"_s.arg(c.column, table, id)), c.theirs);
    }
}

TEST_F(MultiUser, EditOfARowDeletedMeanwhileFailsAndTheRowLeavesTheList)
{
    Copy a(server()), b(server());
    a.line(603);
    a.lines->remove();
    a.save();

    b.line(603);
    ASSERT_EQ(b.lines->rowCount(), 3);
    b.lines->setValue(u"MIKTAR"_s, 4.0);
    try {
        b.lines->post();
        FAIL() << "an update of a deleted row counted as saved";
    } catch (const fb::Error &e) {
        EXPECT_EQ(e.kind(), fb::Error::Kind::RowDeleted);
        EXPECT_EQ(e.message(), u"Bu kayıt başka bir kullanıcı tarafından silinmiş."_s);
    }
    EXPECT_EQ(b.lines->rowCount(), 2);
    EXPECT_FALSE(b.lines->locate(u"ID"_s, 603));
    EXPECT_TRUE(committed(u"SELECT ID FROM TEKLIF_SATIR WHERE ID = 603"_s).isNull());

    // Deleting it again is told the same way.
    Copy c(server());
    ASSERT_EQ(c.lines->rowCount(), 2);
    b.line(601);
    a.line(601);
    a.lines->remove();
    a.save();
    try {
        b.lines->remove();
        FAIL() << "a delete of a deleted row counted as done";
    } catch (const fb::Error &e) {
        EXPECT_EQ(e.kind(), fb::Error::Kind::RowDeleted);
    }
    EXPECT_EQ(b.lines->rowCount(), 1);
}

TEST_F(MultiUser, UnsavedWorkOfAnotherUserGivesTheLockConflictAtOnce)
{
    Copy a(server()), b(server());
    a.line(601);
    a.lines->setValue(u"MIKTAR"_s, 7.0);
    a.lines->post(); // posted, not saved: A's transaction holds the line and the header

    b.line(601);
    b.lines->setValue(u"ISK_2"_s, 5.0);
    try {
        b.lines->post();
        FAIL() << "no lock conflict";
    } catch (const fb::Error &e) {
        EXPECT_TRUE(e.isLockConflict());
        EXPECT_TRUE(e.message().startsWith(u"Bu kayıt şu anda başka bir kullanıcı tarafından düzenleniyor."_s))
            << e.message().toStdString();
        EXPECT_FALSE(e.details().isEmpty()); // the server's own words, for "Ayrıntılar"
    }
    EXPECT_TRUE(b.lines->isEditing()); // B's typing is kept for another try
    a.save();
    b.lines->post();
    b.save();
    EXPECT_EQ(committed(u"SELECT MIKTAR FROM TEKLIF_SATIR WHERE ID = 601"_s).toDouble(), 7.0);
    EXPECT_EQ(committed(u"SELECT ISK_2 FROM TEKLIF_SATIR WHERE ID = 601"_s).toDouble(), 5.0);
}

// Four desks edit the lines of one quotation at once, each its own column, as fast as
// they can; an edit is counted once its commit returned. At the end every counted edit
// is there and the header's totals are the sum of its lines.
TEST_F(MultiUser, StressOfFourWritersLosesNoCommittedEdit)
{
    const QStringList columns = {u"MIKTAR"_s, u"ISK_1"_s, u"ISK_2"_s, u"ISK_3"_s};
    constexpr int kEdits = 200;
    // expected[writer][line] = the value of its last committed edit of that line
    std::vector<std::map<qint64, double>> expected(static_cast<size_t>(columns.size()));
    std::atomic<int> committedEdits{0}, refused{0};
    std::vector<std::string> failures(static_cast<size_t>(columns.size()));
    std::vector<std::thread> writers;
    for (int w = 0; w < columns.size(); ++w) {
        writers.emplace_back([&, w] {
            try {
                Copy copy(server());
                std::mt19937 rng(static_cast<unsigned>(1000 + w));
                for (int i = 0; i < kEdits; ++i) {
                    const qint64 id = kLines[static_cast<int>(rng() % kLines.size())];
                    const double value = w == 0 ? 1 + i % 50 : (i % 30) / 2.0;
                    try {
                        // Now and then the copy looks again, as a user's screen does.
                        if (rng() % 4 == 0)
                            copy.lines->requery();
                        copy.line(id);
                        copy.lines->setValue(columns[w], value);
                        copy.lines->post();
                        copy.save();
                        expected[static_cast<size_t>(w)][id] = value;
                        ++committedEdits;
                    } catch (const fb::Error &e) {
                        if (!e.isLockConflict() && e.kind() != fb::Error::Kind::RowChanged)
                            throw;
                        ++refused;
                        if (copy.lines->isEditing())
                            copy.lines->cancel();
                        copy.dm->IBTransaction.rollbackRetaining();
                    }
                }
            } catch (const std::exception &e) {
                failures[static_cast<size_t>(w)] = e.what();
            }
        });
    }
    for (std::thread &t : writers)
        t.join();
    for (const std::string &f : failures)
        ASSERT_TRUE(f.empty()) << f;
    ASSERT_GT(committedEdits.load(), columns.size() * 10) << "too few edits got through to tell anything";

    for (int w = 0; w < columns.size(); ++w)
        for (const auto &[id, value] : expected[static_cast<size_t>(w)])
            EXPECT_DOUBLE_EQ(
                committed(u"SELECT %1 FROM TEKLIF_SATIR WHERE ID = %2"_s.arg(columns[w]).arg(id)).toDouble(), value)
                << columns[w].toStdString() << " of line " << id;
    EXPECT_NEAR(committed(u"SELECT GENEL_TOPLAM FROM TEKLIF WHERE ID = 401"_s).toDouble(),
                committed(u"SELECT SUM(SATIR_TOPLAM) FROM TEKLIF_SATIR WHERE TEKLIF_ID = 401"_s).toDouble(), 1e-6);
    EXPECT_NEAR(committed(u"SELECT TOPLAM FROM TEKLIF WHERE ID = 401"_s).toDouble(),
                committed(u"SELECT SUM(TUTAR) FROM TEKLIF_SATIR WHERE TEKLIF_ID = 401"_s).toDouble(), 1e-6);
    std::cout << "[ stress ] committed " << committedEdits.load() << ", refused " << refused.load() << '\n';
}

// The server goes away under an open connection (here: the relay in front of it stops,
// which is what the client sees of a stopped server) and comes back on the same address.
TEST_F(MultiUser, LostServerIsReconnectedWithoutARestart)
{
    bench::TcpRelay relay(kvtest::serverHost(), kvtest::serverPort());
    const quint16 relayPort = relay.start();
    fb::ConnectionParams p = server();
    p.database = u"127.0.0.1/%1:%2"_s.arg(relayPort).arg(file);

    Copy copy(p);
    ASSERT_EQ(copy.lines->rowCount(), 3);
    copy.line(601);
    copy.lines->setValue(u"MIKTAR"_s, 8.0);
    copy.lines->post(); // unsaved: dies with the connection

    relay.stop();
    try {
        copy.lines->requery();
        FAIL() << "a dead connection answered";
    } catch (const fb::Error &e) {
        EXPECT_TRUE(e.isConnectionLost()) << e.details().toStdString();
        EXPECT_EQ(e.message(), u"Veri tabanı sunucusuyla bağlantı koptu."_s);
    }
    // While the server is away, reconnecting says so and can be tried again.
    try {
        copy.dm->reconnect();
        FAIL() << "reconnected to nothing";
    } catch (const fb::Error &e) {
        EXPECT_EQ(e.kind(), fb::Error::Kind::ConnectFailed) << e.details().toStdString();
    }
    EXPECT_FALSE(copy.lines->isActive());
    try {
        copy.lines->open();
        FAIL() << "a dataset opened without a connection";
    } catch (const fb::Error &e) {
        EXPECT_TRUE(e.isConnectionLost()); // which sends the user to the recovery again
    }

    relay.start(relayPort);
    copy.dm->reconnect();
    copy.head->open();
    copy.lines->open();
    EXPECT_EQ(copy.lines->rowCount(), 3);
    copy.line(601);
    EXPECT_EQ(copy.lines->value(u"MIKTAR"_s).toDouble(), 1.0); // the unsaved edit is gone
    copy.lines->setValue(u"MIKTAR"_s, 9.0);
    copy.lines->post();
    copy.save();
    EXPECT_EQ(committed(u"SELECT MIKTAR FROM TEKLIF_SATIR WHERE ID = 601"_s).toDouble(), 9.0);
}

} // namespace

namespace {

// One desk delivering lines of order 701: the order open with its deliveries.
struct OrderDesk
{
    std::unique_ptr<kv::TFrm_DataModule> dm = std::make_unique<kv::TFrm_DataModule>();
    kv::Dataset *deliveries = dm->Tbl_Siparis_Teslimat;

    explicit OrderDesk(const fb::ConnectionParams &p)
    {
        dm->connectToPath(p);
        kv::Dataset *head = dm->Tbl_Siparis;
        head->setSelectSql(head->selectSql() + u" WHERE T.ID = :ID"_s);
        head->setParam(u"ID"_s, 701);
        head->open();
        deliveries->open();
    }
    void deliver(qint64 line, double quantity)
    {
        deliveries->append();
        deliveries->setValue(u"SIPARIS_ID"_s, 701);
        deliveries->setValue(u"SIPARIS_SATIR_ID"_s, line);
        deliveries->setValue(u"MIKTAR"_s, quantity);
        deliveries->post();
    }
};

} // namespace

// Two users deliver the same order line: the second is told at once that the line is
// held, and once both finish the line's delivered and waiting quantities match the
// delivery rows.
TEST_F(MultiUser, DeliveriesOfOneLineByTwoUsers)
{
    {
        fb::Attachment att;
        att.attach(server());
        fb::Transaction tr(att);
        fb::executeImmediate(tr, u"INSERT INTO SIPARIS (ID, ISLEM_TIPI, EVRAK_NO, PARA_BIRIMI, UYGULANAN_KUR, "
                                 "KAPANDI) VALUES (701, 1, 'S-701', 'TL', 1, '1')"_s);
        fb::executeImmediate(tr, u"INSERT INTO SIPARIS_SATIR (ID, SIPARIS_ID, STOK_ADI, MIKTAR, BIRIM_FIYAT, "
                                 "SIPARIS_KUR, SIPARIS_PARA_BIRIMI) VALUES (711, 701, 'Kablo', 10, 5, 1, 'TL')"_s);
        tr.commit();
    }
    OrderDesk a(server()), b(server());
    a.deliver(711, 3);
    try {
        b.deliver(711, 4);
        FAIL() << "the second delivery went through while the first was not saved";
    } catch (const fb::Error &e) {
        EXPECT_EQ(e.kind(), fb::Error::Kind::LockConflict);
        EXPECT_EQ(e.message(), fb::Error::sentence(fb::Error::Kind::LockConflict));
    }
    b.deliveries->cancel();
    b.dm->IBTransaction.rollbackRetaining();
    a.dm->IBTransaction.commitRetaining();
    b.deliveries->requery();
    b.deliver(711, 4);
    b.dm->IBTransaction.commitRetaining();

    EXPECT_EQ(committed(u"SELECT CAST(SUM(MIKTAR) AS INTEGER) FROM SIPARIS_TESLIMAT WHERE SIPARIS_SATIR_ID = 711"_s).toInt(),
              7);
    EXPECT_EQ(committed(u"SELECT CAST(TESLIM_MIKTARI AS INTEGER) || '/' || CAST(BEKLEYEN_MIKTAR AS INTEGER) || '/' || "
                        "STATU FROM SIPARIS_SATIR WHERE ID = 711"_s)
                  .toString(),
              u"7/3/1"_s);
}
