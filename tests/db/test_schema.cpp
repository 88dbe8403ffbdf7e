// The created schemas against our checklists, and every dataset of the data
// modules opening on an empty database.

#include "TestSupport.h"

#include "data/CompanySchema.h"
#include "data/SchemaScript.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks the databases the program makes, and older ones it brings up to date on connecting,
// against checklists, trigger lists and sample rows. Checklists and the Firebird catalogue are
// both turned into sets of strings, so a comparison is two set differences. The tests work on
// database files in temporary folders of their own, and the helpers pass paths around and open an
// attachment of their own. Order counts throughout: what one connection is to see must be
// committed by another first, and an older company file must have no other user when a data module
// connects to it.
QSet<QString> readChecklist(const QString &name)
{
    QFile f(kvtest::sourceDir() + u"/tests/fixtures/schema/"_s + name);
    // Throwing ends the test here; an empty set would instead report the whole schema as not in
    // the checklist.
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("checklist missing");
    QSet<QString> out;
    // simplified() trims the line and makes each run of blanks one space, so columns may be
    // aligned freely in the file: "Teklif    Id" ends as "TEKLIF ID", the form readSchema builds.
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).simplified();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Firebird stores unquoted names in capitals, so the checklist may be written in either
        // case.
        out.insert(line.toUpper());
    }
    return out;
}

// Gives the user-defined part of a database as "TABLE COLUMN" and "GENERATOR NAME" entries. It
// attaches directly instead of through a data module, so reading does not start an upgrade. Column
// types are not part of an entry, so a changed type does not show here.
QSet<QString> readSchema(const QString &path)
{
    fb::Attachment att;
    att.attach(kvtest::embedded(path));
    fb::Transaction tr(att);
    QSet<QString> out;
    // Catalogue names are padded with blanks, hence TRIM; the system flag may be null, hence
    // COALESCE. Relations include views, so a view's columns are listed like a table's.
    fb::Statement cols(att, tr,
                       u"SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
                       "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                       "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"_s);
    cols.open();
    while (cols.fetch())
        out.insert(cols.value(0).toString() + u' ' + cols.value(1).toString());
    // The word GENERATOR in front keeps these entries apart from the columns in the one set.
    fb::Statement gens(att, tr,
                       u"SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"_s);
    gens.open();
    while (gens.fetch())
        out.insert(u"GENERATOR "_s + gens.value(0).toString());
    return out;
}

// Compares both ways, so an entry lacking on either side fails. Both checks are EXPECT, so one run
// reports both lists.
void expectSame(const QSet<QString> &expected, const QSet<QString> &actual)
{
    QStringList missing = (expected - actual).values();
    QStringList extra = (actual - expected).values();
    // A QSet has no fixed order; sorting keeps the message the same from run to run.
    missing.sort();
    extra.sort();
    EXPECT_TRUE(missing.isEmpty()) << "missing: " << missing.join(u", "_s).toStdString();
    EXPECT_TRUE(extra.isEmpty()) << "not in the checklist: " << extra.join(u", "_s).toStdString();
}

// A company database made by the previous version of the schema, with a quotation in it.
QString makeOlderCompanyDatabase(const QString &folder)
{
    // The file name is fixed, so a folder can take one older database.
    const QString path = QDir(folder).filePath(u"ESKI.FDB"_s);
    QFile script(kvtest::sourceDir() + u"/tests/fixtures/schema/company_v1.sql"_s);
    if (!script.open(QIODevice::ReadOnly))
        throw std::runtime_error("older schema missing");
    fb::Attachment att;
    att.create(kvtest::embedded(path));
    fb::Transaction tr(att);
    kv::runSqlScript(tr, QString::fromUtf8(script.readAll()));
    // These are the program's current defaults run on the older tables, so a default that needs a
    // newer column would break this helper.
    kv::runSqlScript(tr, kv::companyDefaultsScript());
    // The ids are given outright, past the generators, so that the tests can look for document 7.
    // Its one line is 2 x 10, which the upgrade test reads back as 20.
    fb::executeImmediate(tr, u"INSERT INTO TEKLIF (ID, EVRAK_NO, PARA_BIRIMI, UYGULANAN_KUR) VALUES (7, 'T-7', 'TL', 1)"_s);
    fb::executeImmediate(tr, u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, MIKTAR, BIRIM_FIYAT) VALUES (1, 7, 2, 10)"_s);
    // The file must be committed and released here: the upgrade on the next connection is refused
    // while anyone else is attached.
    tr.commit();
    att.detach();
    return path;
}

// Takes one version 1 file through a refused upgrade and then a successful one, and after that
// checks data, computed columns, rights, history and structure in turn.
TEST(Schema, OlderCompanyDatabaseIsUpgradedOnceWhenNobodyElseIsConnected)
{
    kvtest::TempFolder tmp;
    const QString path = makeOlderCompanyDatabase(tmp.path());
    {
        fb::Attachment att;
        att.attach(kvtest::embedded(path));
        // Guards the test itself: were the fixture already at the program's version, connecting
        // would change nothing and the checks below would prove little.
        ASSERT_EQ(kv::companySchemaVersionOf(att), 1);
        ASSERT_GT(kv::companySchemaVersion(), 1);
    }

    // Someone else is working in it: refused with a sentence, nothing changed.
    {
        // This attachment stays open to the end of the block, which is what makes the connection
        // below a second user.
        fb::Attachment other;
        other.attach(kvtest::embedded(path));
        kv::TFrm_DataModule dm;
        try {
            dm.connectToPath(kvtest::embedded(path));
            ADD_FAILURE() << "upgraded under another user";
        } catch (const fb::Error &e) {
            EXPECT_TRUE(e.message().contains(u"başka kimse bağlı değilken"_s)) << e.message().toStdString();
        }
        // A refused upgrade must not leave the module attached to a database of the wrong version.
        // The version is then read through the other user's connection, which is still working.
        EXPECT_FALSE(dm.IBDatabase.isAttached());
        EXPECT_EQ(kv::companySchemaVersionOf(other), 1);
    }

    // Alone: brought to the program's schema, the data kept.
    kv::TFrm_DataModule dm;
    // The block above has ended, so the other attachment is gone and connecting may upgrade.
    dm.connectToPath(kvtest::embedded(path));
    EXPECT_EQ(kv::companySchemaVersionOf(dm.IBDatabase), kv::companySchemaVersion());
    // False means there was nothing to do: connecting had already upgraded the file.
    EXPECT_FALSE(kv::upgradeCompanySchema(dm.IBDatabase)); // once
    fb::Statement st(dm.IBDatabase, dm.IBTransaction,
                     u"SELECT T.EVRAK_NO, T.TOPLAM, S.TUTAR FROM TEKLIF T JOIN TEKLIF_SATIR S ON S.TEKLIF_ID = T.ID"_s);
    ASSERT_TRUE(st.executeSingleton());
    EXPECT_EQ(st.value(0).toString(), u"T-7"_s);
    // The line was stored before the upgrade with quantity 2 and price 10, so its amount comes to
    // 20 under the upgraded schema.
    EXPECT_DOUBLE_EQ(st.value(2).toDouble(), 20);
    // The new computations are in place: a line of no quantity counts as delivered.
    fb::executeImmediate(dm.IBTransaction, u"INSERT INTO SIPARIS (ID) VALUES (1)"_s);
    fb::executeImmediate(dm.IBTransaction,
                         u"INSERT INTO SIPARIS_SATIR (ID, SIPARIS_ID, MIKTAR) VALUES (1, 1, 0)"_s);
    // The insert gave no STATU, so the value read here comes from the schema alone.
    fb::Statement state(dm.IBDatabase, dm.IBTransaction, u"SELECT STATU FROM SIPARIS_SATIR WHERE ID = 1"_s);
    ASSERT_TRUE(state.executeSingleton());
    EXPECT_EQ(state.value(0).toString(), u"2"_s);
    // The ordinary users' rights come with the upgrade: the trigger that enforces them, and
    // the roles' grants on what was made anew (procedures) and what is new (tables).
    fb::Statement rights(dm.IBDatabase, dm.IBTransaction,
                         u"SELECT (SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'T_TEKLIF_YETKI'), "
                         "(SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = 'VELVORA_KULLANICI' "
                         "AND RDB$RELATION_NAME = 'P_KUR' AND RDB$PRIVILEGE = 'X'), "
                         "(SELECT TRIM(MIN(RDB$PRIVILEGE)) || TRIM(MAX(RDB$PRIVILEGE)) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = "
                         "'VELVORA_KULLANICI' AND RDB$RELATION_NAME = 'PROGRAM_KULLANICI') FROM RDB$DATABASE"_s);
    // RDB$DATABASE holds a single row, so the three subqueries come back together in one row.
    ASSERT_TRUE(rights.executeSingleton());
    EXPECT_EQ(rights.value(0).toInt(), 1);
    EXPECT_EQ(rights.value(1).toInt(), 1);
    // The lowest and the highest privilege letter are joined, so "SS" means that SELECT is the
    // only one granted. An added UPDATE would give "SU", an added INSERT "IS", and no grant at all
    // a null.
    EXPECT_EQ(rights.value(2).toString().trimmed(), u"SS"_s); // read only: nobody makes himself another
    rights.close();
    // ... and so is the change history.
    fb::executeImmediate(dm.IBTransaction, u"UPDATE TEKLIF SET TEKLIFIN_KONUSU = 'Pano' WHERE ID = 7"_s);
    fb::Statement recorded(dm.IBDatabase, dm.IBTransaction,
                           u"SELECT ALAN, YENI_DEGER FROM DEGISIKLIK_GECMISI WHERE BELGE_ID = 7"_s);
    // The UPDATE alone wrote nothing to the history table; the row found here, with the new value,
    // must come from the database's own triggers.
    ASSERT_TRUE(recorded.executeSingleton());
    EXPECT_EQ(recorded.value(1).toString(), u"Pano"_s);
    // The module lets go of the file before readSchema attaches to it. Only the catalogue is
    // compared, so the rows written above do not matter.
    dm.disconnect();
    // ... and its tables, columns and generators are those of a new database.
    expectSame(readChecklist(u"company.txt"_s), readSchema(path));
}

// A database made before an index was added gets it with the upgrade.
TEST(Schema, UpgradeAddsMissingColumnsAndIndexes)
{
    kvtest::TempFolder tmp;
    const QString path = makeOlderCompanyDatabase(tmp.path());
    {
        // The block ends this attachment before the module connects, as the upgrade needs the file
        // to itself.
        fb::Attachment att;
        att.attach(kvtest::embedded(path));
        fb::Transaction tr(att);
        // Both drops work only on things the older schema already has. The upgrade therefore has
        // to look for what is lacking, and not just add what is new since version 1.
        fb::executeImmediate(tr, u"DROP INDEX IX_TEKLIF_TARIH_ID"_s);
        fb::executeImmediate(tr, u"ALTER TABLE SIPARIS_TESLIMAT DROP NAKLIYE_FIRMASI"_s);
        tr.commit();
    }
    kv::TFrm_DataModule dm;
    dm.connectToPath(kvtest::embedded(path));
    // Counts give 0 for something that is lacking, where a plain select would give no row, so each
    // of the two is reported on its own.
    fb::Statement st(dm.IBDatabase, dm.IBTransaction,
                     u"SELECT (SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_TEKLIF_TARIH_ID'), "
                     "(SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'SIPARIS_TESLIMAT' "
                     "AND RDB$FIELD_NAME = 'NAKLIYE_FIRMASI') FROM RDB$DATABASE"_s);
    ASSERT_TRUE(st.executeSingleton());
    EXPECT_EQ(st.value(0).toInt(), 1);
    EXPECT_EQ(st.value(1).toInt(), 1);
}

// Every trigger of a company database: name, table, when it fires, position, active.
QSet<QString> readTriggers(const QString &path)
{
    const QString triggers = u"SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME), RDB$TRIGGER_TYPE, "
                             "RDB$TRIGGER_SEQUENCE, COALESCE(RDB$TRIGGER_INACTIVE, 0) FROM RDB$TRIGGERS "
                             "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"_s;
    // Connecting through the module upgrades an older file before its triggers are read; a bare
    // attachment would show the old ones.
    kv::TFrm_DataModule dm;
    dm.connectToPath(kvtest::embedded(path));
    fb::Statement st(dm.IBDatabase, dm.IBTransaction, triggers);
    st.open();
    // The catalogue's codes of the firing times the document triggers use.
    const QHash<int, QString> when = {{1, u"BEFORE INSERT"_s}, {3, u"BEFORE UPDATE"_s}, {6, u"AFTER DELETE"_s},
                                      {114, u"AFTER INSERT OR UPDATE OR DELETE"_s}};
    QSet<QString> out;
    // Type 1 at position 0 gives "T_TEKLIF_BI FOR TEKLIF BEFORE INSERT POSITION 0". A code outside
    // the table is written as "TYPE n", so such a trigger still has an entry. A switched-off
    // trigger gets INACTIVE at its end and so no longer equals the expected text.
    while (st.fetch())
        out.insert(u"%1 FOR %2 %3 POSITION %4%5"_s.arg(
            st.value(0).toString(), st.value(1).toString(),
            when.value(st.value(2).toInt(), u"TYPE "_s + st.value(2).toString()), st.value(3).toString(),
            st.value(4).toInt() ? u" INACTIVE"_s : QString()));
    return out;
}

// The program switches these by name and relies on their order on each table.
TEST(Schema, DocumentTriggersFireWhereAndWhenTheProgramExpects)
{
    // Firebird fires triggers of one event in rising position, so on TEKLIF and SIPARIS the BU1
    // trigger at 0 runs before BU at 10.
    const QStringList expected = {
        u"T_TEKLIF_BI FOR TEKLIF BEFORE INSERT POSITION 0"_s,
        u"T_TEKLIF_BU1 FOR TEKLIF BEFORE UPDATE POSITION 0"_s,
        u"T_TEKLIF_BU FOR TEKLIF BEFORE UPDATE POSITION 10"_s,
        u"T_TEKLIF_AD FOR TEKLIF AFTER DELETE POSITION 0"_s,
        u"T_TEKLIF_SATIR_BI FOR TEKLIF_SATIR BEFORE INSERT POSITION 0"_s,
        u"T_TEKLIF_SATIR_BU FOR TEKLIF_SATIR BEFORE UPDATE POSITION 0"_s,
        u"T_TEKLIF_SATIR_AIUD FOR TEKLIF_SATIR AFTER INSERT OR UPDATE OR DELETE POSITION 0"_s,
        u"T_TEKLIF_OPSIYON_BI FOR TEKLIF_OPSIYON BEFORE INSERT POSITION 0"_s,
        u"T_TEKLIF_OPSIYON_BU FOR TEKLIF_OPSIYON BEFORE UPDATE POSITION 0"_s,
        u"T_SIPARIS_BI FOR SIPARIS BEFORE INSERT POSITION 0"_s,
        u"T_SIPARIS_BU1 FOR SIPARIS BEFORE UPDATE POSITION 0"_s,
        u"T_SIPARIS_BU FOR SIPARIS BEFORE UPDATE POSITION 10"_s,
        u"T_SIPARIS_AD FOR SIPARIS AFTER DELETE POSITION 0"_s,
        u"T_SIPARIS_SATIR_BI FOR SIPARIS_SATIR BEFORE INSERT POSITION 0"_s,
        u"T_SIPARIS_SATIR_BU FOR SIPARIS_SATIR BEFORE UPDATE POSITION 0"_s,
        u"T_SIPARIS_SATIR_AIUD FOR SIPARIS_SATIR AFTER INSERT OR UPDATE OR DELETE POSITION 0"_s,
    };
    kvtest::TempFolder tmp;
    const QSet<QString> created = readTriggers(kvtest::makeCompanyDatabase(tmp.path()));
    // The list is a subset: a company database may have further triggers, such as the one for
    // users' rights, without failing here.
    for (const QString &t : expected)
        EXPECT_TRUE(created.contains(t)) << t.toStdString();

    // An older database comes out of the upgrade (on connecting) with the very same triggers.
    expectSame(created, readTriggers(makeOlderCompanyDatabase(tmp.path())));
}

// A column or generator added to the registry fails here until registry.txt names it, and so does
// one that is removed.
TEST(Schema, RegistryMatchesTheChecklist)
{
    kvtest::TempFolder tmp;
    expectSame(readChecklist(u"registry.txt"_s), readSchema(kvtest::makeRegistryDatabase(tmp.path())));
}

// The upgrade test uses the same company.txt, so new and upgraded databases are held to one list.
TEST(Schema, CompanyMatchesTheChecklist)
{
    kvtest::TempFolder tmp;
    expectSame(readChecklist(u"company.txt"_s), readSchema(kvtest::makeCompanyDatabase(tmp.path())));
}

TEST(Schema, TemplateHoldsExactlyOneSettingsRow)
{
    kvtest::TempFolder tmp;
    kv::TFrm_DataModule dm;
    dm.connectToPath(kvtest::embedded(kvtest::makeCompanyDatabase(tmp.path())));
    dm.Tbl_Tanimlar->open();
    // ASSERT, because the value read next needs a current row.
    ASSERT_EQ(dm.Tbl_Tanimlar->rowCount(), 1);
    EXPECT_EQ(dm.Tbl_Tanimlar->value(u"PARA_BIRIMI"_s).toString(), u"TL"_s);
    dm.Tbl_Doviz->open();
    // locate also moves the dataset to the row it finds, so the symbol read next is that of EUR.
    EXPECT_TRUE(dm.Tbl_Doviz->locate(u"KOD"_s, u"EUR"_s));
    EXPECT_EQ(dm.Tbl_Doviz->value(u"DOVIZ_SIMGE"_s).toString(), u"€"_s);
    // The generator has moved past the defaults, so a new row does not collide.
    dm.Tbl_Doviz->append();
    dm.Tbl_Doviz->setValue(u"KOD"_s, u"JPY"_s);
    EXPECT_NO_THROW(dm.Tbl_Doviz->post());
}

// Checks columns that are not written but worked out from stored dates. Inserts and select share
// one transaction, so the rows are seen without a commit.
TEST(Schema, DerivedColumnsAreComputedOnRead)
{
    kvtest::TempFolder tmp;
    fb::Attachment att;
    att.attach(kvtest::embedded(kvtest::makeCompanyDatabase(tmp.path())));
    fb::Transaction tr(att);
    fb::Statement ins(att, tr,
                      u"INSERT INTO TEKLIF (ID, TARIH, GECERLILIK_TARIHI) VALUES (1, :T, :G)"_s);
    const QDate today = QDate::currentDate();
    ins.setParam(u"T"_s, QDate(2024, 2, 29));
    // GECEN_GUN is counted up to the current day, so this date has to move with today; a fixed one
    // would give another number each day.
    ins.setParam(u"G"_s, today.addDays(-5));
    ins.execute();
    fb::Statement plan(att, tr,
                       u"INSERT INTO ODEME_PLANI (ID, TEKLIF_ID, TARIH, VADE_TARIHI) VALUES (1, 1, :T, :V)"_s);
    plan.setParam(u"T"_s, QDate(2024, 1, 1));
    // From 1 January to 1 March 2024 is 31 + 29 = 60 days, the VADE expected below. The leap day
    // is in it: an ordinary year would give 59.
    plan.setParam(u"V"_s, QDate(2024, 3, 1));
    plan.execute();
    fb::Statement sel(att, tr,
                      u"SELECT T.GUN, T.AY, T.YIL, T.GECEN_GUN, P.VADE FROM TEKLIF T JOIN ODEME_PLANI P ON "
                      "P.TEKLIF_ID = T.ID"_s);
    sel.open();
    ASSERT_TRUE(sel.fetch());
    EXPECT_EQ(sel.value(0).toInt(), 29);
    EXPECT_EQ(sel.value(1).toInt(), 2);
    EXPECT_EQ(sel.value(2).toInt(), 2024);
    EXPECT_EQ(sel.value(3).toInt(), 5); // expired five days ago
    EXPECT_EQ(sel.value(4).toInt(), 60);
}

// Opens each dataset that has a statement, which makes Firebird check its SQL against the real
// tables, and then posts a row through those that hang on a quotation.
TEST(Schema, EveryCatalogueDatasetOpensOnAnEmptyCompanyDatabase)
{
    kvtest::TempFolder tmp;
    kv::TFrm_DataModule dm;
    dm.connectToPath(kvtest::embedded(kvtest::makeCompanyDatabase(tmp.path())));
    int opened = 0;
    for (kv::Dataset *d : dm.datasets()) {
        if (d->selectSql().isEmpty())
            continue; // set at run time by the window that uses it
        // Caught by hand so that the failure names the dataset and its error, and the loop goes on
        // to the others.
        try {
            d->open();
            ++opened;
        } catch (const fb::Error &e) {
            ADD_FAILURE() << d->objectName().toStdString() << ": " << e.message().toStdString();
            continue;
        }
        EXPECT_FALSE(d->fieldNames().isEmpty()) << d->objectName().toStdString();
        // Key and generator, where named, fit the statement.
        if (!d->generator().isEmpty()) {
            EXPECT_TRUE(d->hasField(d->keyField())) << d->objectName().toStdString();
        }
    }
    // Without this the test would pass if the module listed no datasets or none had a statement.
    EXPECT_GT(opened, 0);
    // Statements with a master re-read against the refresh form too.
    dm.Tbl_Teklif->append();
    dm.Tbl_Teklif->post();
    for (kv::Dataset *d : {dm.Tbl_Teklif_Satir, dm.Tbl_Teklif_Opsiyon, dm.Tbl_Odeme_Plani, dm.Tbl_Dosyalar,
                           dm.Tbl_TResim}) {
        d->append();
        d->setValue(u"TEKLIF_ID"_s, dm.Tbl_Teklif->value(u"ID"_s));
        EXPECT_NO_THROW(d->post()) << d->objectName().toStdString();
        // The database is new, so one row means that the posted line is still in the dataset after
        // the re-read and is there once.
        EXPECT_EQ(d->rowCount(), 1) << d->objectName().toStdString();
    }
}

TEST(Schema, EveryRegistryDatasetOpens)
{
    kvtest::TempFolder tmp;
    // The registry is made in the same folder that the settings name below: connectTo is given the
    // folder and not the file.
    kvtest::makeRegistryDatabase(tmp.path());
    kv::TFrm_DataModule_Firma reg;
    kv::DbSettings s;
    s.dataFolder = tmp.path();
    reg.connectTo(s);
    for (kv::Dataset *d : reg.datasets())
        EXPECT_NO_THROW(d->open()) << d->objectName().toStdString();
    reg.Tbl_Firma_Tanim->append();
    reg.Tbl_Firma_Tanim->setValue(u"FIRMA_KODU"_s, u"ŞUBE"_s);
    reg.Tbl_Firma_Tanim->post();
    // Commits the row but keeps the transaction going, so the module can be used further.
    reg.IBTransaction.commitRetaining();
    EXPECT_EQ(reg.companyCodes(), QStringList{u"ŞUBE"_s});
}

// Runs statements on a registry in one transaction, committed.
void registrySql(const QString &path, const QStringList &statements)
{
    fb::Attachment att;
    att.attach(kvtest::embedded(path));
    fb::Transaction tr(att);
    // A statement that fails throws out of the loop before the commit, so a list is kept whole or
    // not at all.
    for (const QString &sql : statements)
        fb::executeImmediate(tr, sql);
    tr.commit();
}

// The name is put into the SQL literal as it is, so it must hold no apostrophe. GEN_ID steps by
// one, so ids rise in the order of adding.
QString addUser(const QString &name)
{
    return u"INSERT INTO KULLANICI (ID, KULLANICI_ADI) VALUES (GEN_ID(GEN_KULLANICI_ID, 1), '%1')"_s.arg(
        name);
}

// Attaches directly, without the data module, since connecting that would itself try to make the
// index.
bool hasUserNameIndex(const QString &path)
{
    fb::Attachment att;
    att.attach(kvtest::embedded(path));
    fb::Transaction tr(att);
    fb::Statement st(att, tr, u"SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UNQ_KULLANICI_ADI'"_s);
    return st.executeSingleton();
}

// Two names, and whether they count as one user; if so, the second must be refused once the first
// is stored.
struct NamePair
{
    QString first;
    QString second;
    bool same;
};

// The registry's unique index and the program's folding agree, on the letters where
// Turkish case differs from other languages' and on those where it does not.
TEST(Schema, UserNamesAreUniqueAsSignInComparesThem)
{
    // In Turkish the capital of i is İ and that of ı is I, so irem matches İREM but not IREM.
    // Blanks around a name do not count, while ş and s remain different letters.
    const NamePair pairs[] = {
        {u"ayse"_s, u"ayse"_s, true},   {u"ayse"_s, u"AYSE"_s, true},  {u"ayse"_s, u" ayse  "_s, true},
        {u"ayşe"_s, u"AYŞE"_s, true},   {u"ışık"_s, u"IŞIK"_s, true},  {u"irem"_s, u"İREM"_s, true},
        {u"çağrı"_s, u"ÇAĞRI"_s, true}, {u"ümit"_s, u"ÜMİT"_s, true},  {u"öz"_s, u"ÖZ"_s, true},
        {u"irem"_s, u"IREM"_s, false},  {u"ışık"_s, u"isik"_s, false}, {u"ali"_s, u"alı"_s, false},
        {u"ayse"_s, u"ayşe"_s, false},
    };
    kvtest::TempFolder tmp;
    const QString path = kvtest::makeRegistryDatabase(tmp.path());
    for (const NamePair &p : pairs) {
        const std::string label = QString(p.first + u" / "_s + p.second).toStdString();
        EXPECT_EQ(kv::TFrm_DataModule_Firma::foldUserName(p.first) ==
                      kv::TFrm_DataModule_Firma::foldUserName(p.second),
                  p.same)
            << label;
        // The table is emptied for each pair, so the second name can collide with the first only.
        // The first is committed by itself and stays when the second is refused.
        registrySql(path, {u"DELETE FROM KULLANICI"_s, addUser(p.first)});
        bool refused = false;
        try {
            registrySql(path, {addUser(p.second)});
        } catch (const fb::Error &e) {
            // The index must be named in the error, so that a duplicate key or another failure
            // does not pass for a refused name.
            refused = e.kind() == fb::Error::Kind::DuplicateValue && e.details().contains(u"UNQ_KULLANICI_ADI"_s);
            EXPECT_TRUE(refused) << e.details().toStdString();
        }
        // Covers the silent case too: if the second name is stored, refused stays false and the
        // pair must be one of different names.
        EXPECT_EQ(refused, p.same) << label;
    }
}

// A registry made before the index gets it at connection; one whose names collide
// keeps every row, and the data module names the colliding names.
TEST(Schema, AnOlderRegistryGetsTheUserNameIndexUnlessNamesCollide)
{
    kvtest::TempFolder tmp;
    const QString path = kvtest::makeRegistryDatabase(tmp.path());
    kv::DbSettings s;
    s.dataFolder = tmp.path();
    kv::TFrm_DataModule_Firma reg;

    registrySql(path, {u"DROP INDEX UNQ_KULLANICI_ADI"_s});
    // Without Turkish rules ali and ALI would collide; here ALI folds to alı, so the three names
    // differ and the index can be built.
    registrySql(path, {addUser(u"ali"_s), addUser(u"veli"_s), addUser(u"ALI"_s)});
    reg.connectTo(s);
    reg.disconnect();
    EXPECT_TRUE(hasUserNameIndex(path));
    EXPECT_TRUE(reg.duplicateUserNames().isEmpty());
    // VELİ folds to veli, which is stored, so the new index refuses it.
    EXPECT_THROW(registrySql(path, {addUser(u"VELİ"_s)}), fb::Error);

    registrySql(path, {u"DROP INDEX UNQ_KULLANICI_ADI"_s});
    // The index has to be dropped first or these two would be refused: ALİ folds to ali and "
    // Veli" to veli.
    registrySql(path, {addUser(u"ALİ"_s), addUser(u" Veli"_s)});
    reg.connectTo(s);
    EXPECT_FALSE(hasUserNameIndex(path));
    // Names are grouped by their folded form but given as stored, with the blank in " Veli". ALI
    // has no partner and is in no group.
    EXPECT_EQ(reg.duplicateUserNames(), (QList<QStringList>{{u"ali"_s, u"ALİ"_s}, {u"veli"_s, u" Veli"_s}}));
    EXPECT_EQ(reg.usersNamedLike(u"Ali"_s, QVariant()), (QStringList{u"ali"_s, u"ALİ"_s}));
    reg.Tbl_Kullanicilar->open();
    // Three names from the first round and two from the second.
    EXPECT_EQ(reg.Tbl_Kullanicilar->rowCount(), 5); // nothing deleted
    // Sign-in: the exact name first, else the first that folds alike.
    ASSERT_TRUE(reg.locateUser(u"ALİ"_s));
    EXPECT_EQ(reg.Tbl_Kullanicilar->value(u"KULLANICI_ADI"_s).toString(), u"ALİ"_s);
    // No row is spelled "Ali ", so the folded form decides and ali, the first of the two, is
    // taken.
    ASSERT_TRUE(reg.locateUser(u"Ali "_s));
    EXPECT_EQ(reg.Tbl_Kullanicilar->value(u"KULLANICI_ADI"_s).toString(), u"ali"_s);
    EXPECT_FALSE(reg.locateUser(u"ALİYE"_s));
}

bool hasIndex(const QString &path, const QString &name)
{
    fb::Attachment att;
    att.attach(kvtest::embedded(path));
    fb::Transaction tr(att);
    fb::Statement st(att, tr, u"SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = :NAME"_s);
    st.setParam(u"NAME"_s, name);
    return st.executeSingleton();
}

// Both values go into the SQL literals as they are, so neither may hold an apostrophe.
QString addCompany(const QString &code, const QString &dataYol)
{
    return u"INSERT INTO FIRMA_TANIM (ID, FIRMA_KODU, DATA_YOL) VALUES (GEN_ID(GEN_FIRMA_TANIM_ID, 1), '%1', '%2')"_s
        .arg(code, dataYol);
}

// Two companies never name one database: refused by a new registry, added to an
// older one at connection, and an older one that has such rows keeps them and works.
TEST(Schema, EachDatabaseBelongsToOneCompany)
{
    kvtest::TempFolder tmp;
    const QString path = kvtest::makeRegistryDatabase(tmp.path());
    registrySql(path, {addCompany(u"A"_s, u"2026_10_00_00"_s)});
    EXPECT_THROW(registrySql(path, {addCompany(u"B"_s, u"2026_10_00_00"_s)}), fb::Error);

    kv::DbSettings s;
    s.dataFolder = tmp.path();
    kv::TFrm_DataModule_Firma reg;
    registrySql(path, {u"DROP INDEX UNQ_FIRMA_DATA_YOL"_s});
    // B gets a path of its own, so no two rows clash and connecting can put the index back.
    registrySql(path, {addCompany(u"B"_s, u"2026_11_00_00"_s)});
    reg.connectTo(s);
    reg.disconnect();
    EXPECT_TRUE(hasIndex(path, u"UNQ_FIRMA_DATA_YOL"_s));
    EXPECT_THROW(registrySql(path, {addCompany(u"C"_s, u"2026_11_00_00"_s)}), fb::Error);

    registrySql(path, {u"DROP INDEX UNQ_FIRMA_DATA_YOL"_s});
    // C now shares B's path. Connecting must still succeed, but the index cannot be built over the
    // two rows.
    registrySql(path, {addCompany(u"C"_s, u"2026_11_00_00"_s)});
    reg.connectTo(s);
    EXPECT_FALSE(hasIndex(path, u"UNQ_FIRMA_DATA_YOL"_s));
    // The attempts refused above left no rows, so each code is listed once.
    EXPECT_EQ(reg.companyCodes(), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
}

// A registry row whose DATA_YOL leaves the data folder opens nothing, though a company
// database lies where it points.
TEST(Schema, SignInOpensOnlyDatabasesOfTheDataFolder)
{
    kvtest::TempFolder tmp;
    QDir().mkpath(tmp.file(u"veri/alt"_s));
    // Real databases lie outside the data folder and in a folder below it, so a path that got
    // through would find something to open.
    kvtest::makeCompanyDatabase(tmp.path(), u"disari.FDB"_s);
    kvtest::makeCompanyDatabase(tmp.file(u"veri/alt"_s), u"icerde.FDB"_s);
    const QString inside = kvtest::makeCompanyDatabase(tmp.file(u"veri"_s), u"2026_10_00_00.FDB"_s);
    kv::DbSettings s;
    s.dataFolder = tmp.file(u"veri"_s);
    kv::TFrm_DataModule dm;
    // Tries a step up, a subfolder, a full path, a backslash, a server name and an empty name. The
    // extension is left off, as in the name that opens at the end.
    for (const QString &dataYol : {u"../disari"_s, u"alt/icerde"_s, tmp.file(u"disari"_s), u"..\\disari"_s,
                                   u"localhost:/tmp/x"_s, QString()}) {
        SCOPED_TRACE(dataYol.toStdString());
        try {
            dm.connectTo(s, dataYol);
            ADD_FAILURE() << "opened " << dm.IBDatabase.databaseName().toStdString();
        } catch (const fb::Error &e) {
            // The message must be the one about the name: an error from a file that could not be
            // found would not show that the name itself was refused.
            EXPECT_TRUE(e.message().startsWith(u"Geçersiz veri tabanı adı: %1."_s.arg(dataYol))) << e.message().toStdString();
        }
        EXPECT_FALSE(dm.isConnected());
    }
    // The same module opens a plain name after all the refusals, so these leave nothing behind
    // that stands in its way.
    dm.connectTo(s, u"2026_10_00_00"_s);
    EXPECT_EQ(dm.IBDatabase.databaseName(), inside);
    dm.disconnect();
}

} // namespace
