// The created schemas against our checklists, and every dataset of the data
// modules opening on an empty database.

#include "TestSupport.h"

#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QSet<QString> readChecklist(const QString &name)
{
    QFile f(kvtest::sourceDir() + u"/tests/fixtures/schema/"_s + name);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("checklist missing");
    QSet<QString> out;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).simplified();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        out.insert(line.toUpper());
    }
    return out;
}

QSet<QString> readSchema(const QString &path)
{
    fb::Attachment att;
    att.attach(kvtest::embedded(path));
    fb::Transaction tr(att);
    QSet<QString> out;
    fb::Statement cols(att, tr,
                       u"SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
                       "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                       "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"_s);
    cols.open();
    while (cols.fetch())
        out.insert(cols.value(0).toString() + u' ' + cols.value(1).toString());
    fb::Statement gens(att, tr,
                       u"SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"_s);
    gens.open();
    while (gens.fetch())
        out.insert(u"GENERATOR "_s + gens.value(0).toString());
    return out;
}

void expectSame(const QSet<QString> &expected, const QSet<QString> &actual)
{
    QStringList missing = (expected - actual).values();
    QStringList extra = (actual - expected).values();
    missing.sort();
    extra.sort();
    EXPECT_TRUE(missing.isEmpty()) << "missing: " << missing.join(u", "_s).toStdString();
    EXPECT_TRUE(extra.isEmpty()) << "not in the checklist: " << extra.join(u", "_s).toStdString();
}

TEST(Schema, RegistryMatchesTheChecklist)
{
    kvtest::TempFolder tmp;
    expectSame(readChecklist(u"registry.txt"_s), readSchema(kvtest::makeRegistryDatabase(tmp.path())));
}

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
    ASSERT_EQ(dm.Tbl_Tanimlar->rowCount(), 1);
    EXPECT_EQ(dm.Tbl_Tanimlar->value(u"PARA_BIRIMI"_s).toString(), u"TL"_s);
    dm.Tbl_Doviz->open();
    EXPECT_TRUE(dm.Tbl_Doviz->locate(u"KOD"_s, u"EUR"_s));
    EXPECT_EQ(dm.Tbl_Doviz->value(u"DOVIZ_SIMGE"_s).toString(), u"€"_s);
    // The generator has moved past the defaults, so a new row does not collide.
    dm.Tbl_Doviz->append();
    dm.Tbl_Doviz->setValue(u"KOD"_s, u"JPY"_s);
    EXPECT_NO_THROW(dm.Tbl_Doviz->post());
}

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
    ins.setParam(u"G"_s, today.addDays(-5));
    ins.execute();
    fb::Statement plan(att, tr,
                       u"INSERT INTO ODEME_PLANI (ID, TEKLIF_ID, TARIH, VADE_TARIHI) VALUES (1, 1, :T, :V)"_s);
    plan.setParam(u"T"_s, QDate(2024, 1, 1));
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

TEST(Schema, EveryCatalogueDatasetOpensOnAnEmptyCompanyDatabase)
{
    kvtest::TempFolder tmp;
    kv::TFrm_DataModule dm;
    dm.connectToPath(kvtest::embedded(kvtest::makeCompanyDatabase(tmp.path())));
    int opened = 0;
    for (kv::Dataset *d : dm.datasets()) {
        if (d->selectSql().isEmpty())
            continue; // set at run time by the window that uses it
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
    EXPECT_GT(opened, 0);
    // Statements with a master re-read against the refresh form too.
    dm.Tbl_Teklif->append();
    dm.Tbl_Teklif->post();
    for (kv::Dataset *d : {dm.Tbl_Teklif_Satir, dm.Tbl_Teklif_Opsiyon, dm.Tbl_Odeme_Plani, dm.Tbl_Dosyalar,
                           dm.Tbl_TResim}) {
        d->append();
        d->setValue(u"TEKLIF_ID"_s, dm.Tbl_Teklif->value(u"ID"_s));
        EXPECT_NO_THROW(d->post()) << d->objectName().toStdString();
        EXPECT_EQ(d->rowCount(), 1) << d->objectName().toStdString();
    }
}

TEST(Schema, EveryRegistryDatasetOpens)
{
    kvtest::TempFolder tmp;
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
    reg.IBTransaction.commitRetaining();
    EXPECT_EQ(reg.companyCodes(), QStringList{u"ŞUBE"_s});
}

} // namespace
