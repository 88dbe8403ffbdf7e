// Switching a computation off for a copy acts on the copying connection only.

#include "TestSupport.h"

#include "data/TriggerSwitch.h"
#include "data/datamodul.h"
#include "fb/Statement.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Pairs one quotation line with the connection that edits it, so the same edit can be compared
// across connections. The module is held by reference and must outlive the struct.
struct Line
{
    kv::TFrm_DataModule &dm;
    qint64 id;

    // Sets a new quantity on the line the way an editor posts it; returns TUTAR as stored.
    double postQuantity(double qty)
    {
        // The dataset is closed first because each call sets the SQL and parameter afresh and
        // re-reads the row before editing it.
        kv::Dataset *d = dm.Tbl_Teklif_Satir;
        d->close();
        d->setSelectSql(u"SELECT * FROM TEKLIF_SATIR WHERE ID = :LINE"_s);
        d->setParam(u"LINE"_s, id);
        d->open();
        d->setValue(u"MIKTAR"_s, qty);
        d->post();
        dm.IBTransaction.commitRetaining();
        // Nothing is reopened between the post and this read, so the dataset itself has to bring
        // back what the trigger stored.
        return d->value(u"TUTAR"_s).toDouble();
    }
};

// Header and line share one id, so a single parameter fills both :ID places. With quantity 1 and
// unit price 2 the line starts with a TUTAR of 2, the value expected later while the trigger is
// off.
qint64 makeQuotationWithLine(kv::TFrm_DataModule &dm, qint64 id)
{
    dm.Tbl_Tmp->setSql(u"INSERT INTO TEKLIF (ID, PARA_BIRIMI, UYGULANAN_KUR) VALUES (:ID, 'TL', 1)"_s);
    dm.Tbl_Tmp->setParam(u"ID"_s, id);
    dm.Tbl_Tmp->execute();
    dm.Tbl_Tmp->setSql(u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, TEKLIF_PARA_BIRIMI, TEKLIF_KUR, MIKTAR, "
                       "BIRIM_FIYAT) VALUES (:ID, :ID, 'TL', 1, 1, 2)"_s);
    dm.Tbl_Tmp->setParam(u"ID"_s, id);
    dm.Tbl_Tmp->execute();
    dm.IBTransaction.commitRetaining();
    return id;
}

void runScenario(const fb::ConnectionParams &p)
{
    kv::TFrm_DataModule a, b;
    a.connectToPath(p);
    b.connectToPath(p);
    Line lineA{a, makeQuotationWithLine(a, 101)};
    Line lineB{b, makeQuotationWithLine(b, 202)};

    // With the trigger off, quantity 5 leaves TUTAR at 2 on A, while B still gets 5 x 2 = 10.
    a.alterTrigger(u"Alter trigger T_TEKLIF_SATIR_BU inactive"_s);
    EXPECT_EQ(lineA.postQuantity(5), 2) << "A's own line is copied as it stands";
    EXPECT_EQ(lineB.postQuantity(5), 10) << "B's line is still computed";
    // Repeated after B's post to show that A's switch survives work on the other connection; a
    // computed value would be 12.
    EXPECT_EQ(lineA.postQuantity(6), 2);
    a.alterTrigger(u"alter trigger t_teklif_satir_bu ACTIVE"_s);
    EXPECT_EQ(lineA.postQuantity(7), 14);

    // A copy that throws half-way leaves the computation on again.
    try {
        // The guard lives in the try block, so unwinding destroys it before the handler is
        // entered. Quantity 8 would compute to 16, but 14 from the previous post stays.
        kv::TriggersOff off(*a.Tbl_Tmp1, {u"T_TEKLIF_SATIR_BU"_s, u"T_TEKLIF_BU"_s});
        EXPECT_EQ(lineA.postQuantity(8), 14);
        throw std::runtime_error("copy failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(lineA.postQuantity(9), 18);
    // T_TEKLIF_BU was switched off as well. The quotation has a single line, so its total must
    // equal that line's 9 x 2 = 18.
    a.Tbl_Teklif->open();
    ASSERT_TRUE(a.Tbl_Teklif->locate(u"ID"_s, lineA.id));
    EXPECT_EQ(a.Tbl_Teklif->value(u"TOPLAM"_s).toDouble(), 18) << "the header computation is back too";

    // Another kind of statement, and a trigger name with a second statement behind it, must both
    // end in an error.
    EXPECT_THROW(a.alterTrigger(u"drop table TEKLIF"_s), fb::Error);
    EXPECT_THROW(kv::TriggerSwitch::setActive(*a.Tbl_Tmp1, u"X; DROP TABLE TEKLIF"_s, false), fb::Error);
}

TEST(TriggerSwitch, OtherConnectionsStayComputedEmbedded)
{
    kvtest::TempFolder tmp;
    runScenario(kvtest::embedded(kvtest::makeCompanyDatabase(tmp.path())));
}

TEST(TriggerSwitch, OtherConnectionsStayComputedThroughTheServer)
{
    if (!kvtest::serverAvailable())
        GTEST_SKIP() << "no test server configured (./test.sh starts one)";
    // The server folder is shared between runs, so a random number keeps file names apart, and the
    // file is removed explicitly at the end.
    const QString name = u"switch_%1.fdb"_s.arg(QRandomGenerator::global()->generate());
    const QString file = kvtest::makeCompanyDatabase(kvtest::serverFolder(), name);
    kvtest::shareWithServer(file);
    runScenario(kvtest::server(file));
    QFile::remove(file);
}

// One computation of a named document trigger, seen on a new document of one kind: %1 is
// the header table, %2 the document's (and its line's) ID.
struct Probe
{
    QString trigger;
    QStringList setUp; // made with every trigger on
    QString post;      // made with one trigger off
    QString read;      // what the trigger works out ...
    double computed;   // ... when it runs
    double skipped;    // ... when it is off
};

const QString kHeader = u"INSERT INTO %1 (ID, PARA_BIRIMI, UYGULANAN_KUR) VALUES (%2, 'TL', 1)"_s;
const QString kLine = u"INSERT INTO %1_SATIR (ID, %1_ID, %1_PARA_BIRIMI, %1_KUR, MIKTAR, BIRIM_FIYAT) "
                      "VALUES (%2, %2, 'TL', 1, 2, 5)"_s;

const QList<Probe> kProbes = {
    {u"T_%1_SATIR_BI"_s, {kHeader}, kLine, u"SELECT COALESCE(TUTAR, -1) FROM %1_SATIR WHERE ID = %2"_s, 10, -1},
    {u"T_%1_SATIR_BU"_s, {kHeader, kLine}, u"UPDATE %1_SATIR SET MIKTAR = 3 WHERE ID = %2"_s,
     u"SELECT TUTAR FROM %1_SATIR WHERE ID = %2"_s, 15, 10},
    {u"T_%1_BU"_s, {kHeader, kLine}, u"UPDATE %1 SET TOPLAM = 999 WHERE ID = %2"_s,
     u"SELECT TOPLAM FROM %1 WHERE ID = %2"_s, 10, 999},
    // A 10 % document discount on a net of 10.
    {u"T_%1_BU1"_s, {kHeader, kLine}, u"UPDATE %1 SET ISLEM = 1, DIP_ISKONTO_ORANI = 10 WHERE ID = %2"_s,
     u"SELECT COALESCE(DIP_ISKONTO, 0) FROM %1 WHERE ID = %2"_s, 1, 0},
};

// Each switch stops its own trigger alone: not its twin of the other document kind, nor
// the other triggers of its own.
TEST(TriggerSwitch, EachDocumentTriggerAnswersToItsOwnFlagOnly)
{
    kvtest::TempFolder tmp;
    kv::TFrm_DataModule dm;
    dm.connectToPath(kvtest::embedded(kvtest::makeCompanyDatabase(tmp.path())));
    const QStringList kinds = {u"TEKLIF"_s, u"SIPARIS"_s};
    int id = 0;
    for (const QString &offKind : kinds)
        for (const Probe &off : kProbes) {
            const QString offName = off.trigger.arg(offKind);
            for (const QString &kind : kinds)
                for (const Probe &p : kProbes) {
                    const QString doc = QString::number(++id);
                    for (const QString &sql : p.setUp)
                        fb::executeImmediate(dm.IBTransaction, sql.arg(kind, doc));
                    dm.alterTrigger(u"Alter trigger %1 inactive"_s.arg(offName));
                    fb::executeImmediate(dm.IBTransaction, p.post.arg(kind, doc));
                    dm.alterTrigger(u"Alter trigger %1 active"_s.arg(offName));
                    fb::Statement st(dm.IBDatabase, dm.IBTransaction, p.read.arg(kind, doc));
                    ASSERT_TRUE(st.executeSingleton());
                    const QString name = p.trigger.arg(kind);
                    EXPECT_DOUBLE_EQ(st.value(0).toDouble(), name == offName ? p.skipped : p.computed)
                        << name.toStdString() << " with " << offName.toStdString() << " off";
                }
        }
}

} // namespace
