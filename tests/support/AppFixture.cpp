/*
 * Builds a temporary installation for tests: program and data folders, a settings file, a registry
 * with one company and four users, and the company database. The constructor prepares all of it;
 * signIn then connects the global data modules to it and signOut disconnects them. companySql and
 * committed open attachments of their own, so they work beside the modules and see only what has
 * been committed. signInToDemoCompany needs no fixture: it runs the real setup with demo data and
 * connects the same global modules.
 */
#include "AppFixture.h"

#include "TestSupport.h"
#include "data/DataFolderSetup.h"
#include "data/PasswordHash.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "data/ProgramFolder.h"
#include "fb/Attachment.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace kvtest {

AppFixture::AppFixture()
{
    QDir(m_dir.path()).mkpath(u"program/Ayarlar"_s);
    QDir(m_dir.path()).mkpath(u"veri"_s);
    // The override is global to the process and is cleared by the destructor, so two fixtures must
    // not be alive at once.
    kv::ProgramFolder::setOverride(programFolder());
    kv::DbSettings db;
    db.dataFolder = dataFolder();
    db.user = u"SYSDBA"_s;
    db.save(settingsFile(u"Db_Ayar.ini"_s));
    makeRegistryDatabase(dataFolder(), u"FIRMA.FDB"_s);
    makeCompanyDatabase(dataFolder(), dataYol() + u".FDB"_s);
    registrySql(u"INSERT INTO FIRMA_TANIM (ID, FIRMA_KODU, UNVANI, DATA_YOL) VALUES (GEN_ID(GEN_FIRMA_TANIM_ID, 1), 'MERKEZ', 'Merkez', '%1')"_s
                    .arg(dataYol()));
    struct User
    {
        // yonetici is a piece of SQL with its own quotes, which lets misafir have a real NULL; the
        // other fields are quoted by the statement.
        QString name, password, yonetici, fullName;
        bool plain;
    };
    const User users[] = {
        {u"yonetici"_s, u"Yon-1234"_s, u"'True'"_s, u"Sistem Yöneticisi"_s, false},
        {u"ayse"_s, u"ayse-123"_s, u"'False'"_s, u"Ayşe Demir"_s, false},
        {u"misafir"_s, u"misafir-1"_s, u"NULL"_s, u"Misafir Kullanıcı"_s, false},
        {u"eski"_s, u"EskiSifre"_s, u"'True'"_s, u"Eski Kullanıcı"_s, true},
    };
    for (const User &u : users) {
        // The user eski keeps a password stored as plain text, the others a hash, so tests can
        // meet both forms.
        const QString stored = u.plain ? u.password : kv::PasswordHash::hash(u.password);
        registrySql(u"INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, YONETICI, ADI_SOYADI) VALUES (GEN_ID(GEN_KULLANICI_ID, 1), '%1', '%2', %3, '%4')"_s
                        .arg(u.name, stored, u.yonetici, u.fullName));
    }
}

AppFixture::~AppFixture() { kv::ProgramFolder::setOverride(QString()); }

void AppFixture::companySql(const QStringList &statements) const
{
    fb::Attachment att;
    att.attach(embedded(companyPath()));
    fb::Transaction tr(att);
    // All statements share one transaction; one that throws keeps the commit below from being
    // reached.
    for (const QString &s : statements)
        fb::executeImmediate(tr, s);
    tr.commit();
}

QVariant AppFixture::committed(const QString &sql) const
{
    fb::Attachment att;
    att.attach(embedded(companyPath()));
    fb::Transaction tr(att);
    fb::Statement st(att, tr, sql);
    st.setReadBlobs(true);
    st.open();
    // Gives the first column of the first row, or an invalid QVariant when there is no row.
    return st.fetch() ? st.value(0) : QVariant();
}

// Checks no password: it only places the registry on the user's row. The global modules must
// already exist.
void AppFixture::signIn(const QString &user) const
{
    kv::DbSettings db;
    db.dataFolder = dataFolder();
    kv::Frm_DataModule_Firma->connectTo(db);
    kv::Frm_DataModule_Firma->Tbl_Kullanicilar->open();
    if (!kv::Frm_DataModule_Firma->Tbl_Kullanicilar->locate(u"KULLANICI_ADI"_s, user))
        qFatal("no such user");
    // The signed-in company, as the sign-in leaves it.
    kv::Frm_DataModule_Firma->Tbl_Firmalar->open();
    kv::Frm_DataModule_Firma->Tbl_Firmalar->locate(u"FIRMA_KODU"_s, u"MERKEZ"_s);
    kv::Frm_DataModule->connectTo(db, dataYol());
}

void AppFixture::signOut() const
{
    kv::Frm_DataModule->disconnect();
    kv::Frm_DataModule_Firma->disconnect();
}

QString AppFixture::programFolder() const { return m_dir.filePath(u"program"_s); }
QString AppFixture::dataFolder() const { return m_dir.filePath(u"veri"_s); }
QString AppFixture::settingsFile(const QString &name) const { return programFolder() + u"/Ayarlar/"_s + name; }
QString AppFixture::companyPath() const { return dataFolder() + u'/' + dataYol() + u".FDB"_s; }

void AppFixture::registrySql(const QString &sql) const
{
    fb::Attachment att;
    att.attach(embedded(dataFolder() + u"/FIRMA.FDB"_s));
    fb::Transaction tr(att);
    fb::executeImmediate(tr, sql);
    tr.commit();
}

// db must not be null, while dataYol may be. On false the registry module stays connected.
bool signInToDemoCompany(const QString &folder, kv::DbSettings *db, QString *dataYol)
{
    kv::DataFolderSetup setup;
    setup.dataFolder = folder + u"/veri"_s;
    setup.adminPassword = u"Demo-1234"_s;
    setup.demoData = true;
    const kv::DataFolderSetup::Result r = setup.run();
    db->dataFolder = setup.dataFolder;
    kv::Frm_DataModule_Firma->connectTo(*db);
    kv::Frm_DataModule_Firma->Tbl_Kullanicilar->open();
    if (!kv::Frm_DataModule_Firma->Tbl_Kullanicilar->locate(u"KULLANICI_ADI"_s, u"yonetici"_s))
        return false;
    kv::Frm_DataModule->connectTo(*db, r.dataYol);
    kv::Frm_DataModule->setSessionUser(setup.adminFullName);
    kv::Frm_DataModule->Tbl_Tanimlar->open();
    kv::Frm_DataModule->Para_Ondalik();
    kv::Frm_DataModule->Miktar_Ondalik();
    if (dataYol)
        *dataYol = r.dataYol;
    return true;
}

} // namespace kvtest
