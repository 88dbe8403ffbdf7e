#include "data/datamodul_firma.h"

#include "data/SchemaScript.h"
#include "data/UserAccounts.h"
#include "fb/Error.h"
#include "fb/ExecuteOnce.h"
#include "fb/Statement.h"

#include <QMap>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

const QString kUserNameIndex = u"UNQ_KULLANICI_ADI"_s;
const QString kDatabaseNameIndex = u"UNQ_FIRMA_DATA_YOL"_s;

// An index as registry.sql creates it, so that new and upgraded registries agree.
QString indexStatement(const QString &name)
{
    for (const QString &statement : splitSqlScript(registrySchemaScript()))
        if (statement.contains(name))
            return statement;
    return {};
}

bool hasIndex(fb::Attachment &att, fb::Transaction &tr, const QString &name)
{
    fb::Statement present(att, tr, u"SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = :NAME"_s);
    present.setParam(u"NAME"_s, name);
    return present.executeSingleton();
}

struct UserName
{
    QVariant id;
    QString name;
};

// Rows without a name are skipped, and the ID order keeps the resulting lists stable. The caller
// chooses the transaction and so which uncommitted changes are seen.
QList<UserName> readUserNames(fb::Attachment &att, fb::Transaction &tr)
{
    fb::Statement st(att, tr, u"SELECT ID, KULLANICI_ADI FROM KULLANICI ORDER BY ID"_s);
    st.open();
    QList<UserName> out;
    while (st.fetch())
        if (!st.value(1).isNull())
            out.append({st.value(0), st.value(1).toString()});
    return out;
}

} // namespace

TFrm_DataModule_Firma *Frm_DataModule_Firma = nullptr;

TFrm_DataModule_Firma::TFrm_DataModule_Firma(QObject *parent)
    : QObject(parent), IBTransaction(IBDatabase), Tbl_Firmalar(new Dataset(u"Tbl_Firmalar"_s, this)),
      Tbl_Kullanicilar(new Dataset(u"Tbl_Kullanicilar"_s, this)),
      Tbl_Firma_Tanim(new Dataset(u"Tbl_Firma_Tanim"_s, this)),
      Tbl_Kullanici(new Dataset(u"Tbl_Kullanici"_s, this)),
      Tbl_Lkp_Kullanici(new Dataset(u"Tbl_Lkp_Kullanici"_s, this)), Tbl_Kase(new Dataset(u"Tbl_Kase"_s, this)),
      Tbl_Firma_Bilgi(new Dataset(u"Tbl_Firma_Bilgi"_s, this))
{
    setObjectName(u"TFrm_DataModule_Firma"_s);
    struct Def
    {
        Dataset *ds;
        QString sql;
        QString table;
        QString generator;
    };
    // An entry here does not replace one in datasets(): a new dataset has to be added to both. The
    // two queries with :ID get their value in openOne() before they open.
    const Def defs[] = {
        {Tbl_Firmalar, u"SELECT * FROM FIRMA_TANIM"_s, u"FIRMA_TANIM"_s, {}},
        {Tbl_Kullanicilar, u"select * from kullanici"_s, u"KULLANICI"_s, {}},
        {Tbl_Firma_Tanim, u"SELECT * FROM FIRMA_TANIM"_s, u"FIRMA_TANIM"_s, u"GEN_FIRMA_TANIM_ID"_s},
        {Tbl_Kullanici, u"select * from kullanici"_s, u"KULLANICI"_s, u"GEN_KULLANICI_ID"_s},
        {Tbl_Lkp_Kullanici, u"select * from kullanici"_s, {}, {}},
        {Tbl_Kase,
         u"SELECT ID, KULLANICI_ADI, ADI_SOYADI, GOREVI, DAHILI_NO, GSM_NO, TEL, FAKS, EPOSTA, KASE, TEKLIF_NO, "
         "YONETICI, EKLE, DEGISTIR, SIL, INCELE FROM KULLANICI WHERE ID = :ID"_s,
         {}, {}},
        {Tbl_Firma_Bilgi, u"SELECT * FROM FIRMA_TANIM WHERE ID = :ID"_s, {}, {}},
    };
    for (const Def &d : defs) {
        // With a single transaction for all of them, a rollback for one dataset discards the
        // unsaved work of the others too.
        d.ds->setConnection(&IBDatabase, &IBTransaction);
        d.ds->setSelectSql(d.sql);
        d.ds->setUpdateTable(d.table);
        d.ds->setGenerator(d.generator);
    }
}

TFrm_DataModule_Firma::~TFrm_DataModule_Firma()
{
    // An exception leaving a destructor would end the program, so a failed disconnect is dropped
    // here.
    try {
        disconnect();
    } catch (const fb::Error &) {
    }
    // The datasets' statements refer to the connection members: free them first.
    qDeleteAll(datasets());
}

QList<Dataset *> TFrm_DataModule_Firma::datasets() const
{
    // reconnect() pairs this list with m_restore by position, also across repeated attempts, so
    // the order must stay fixed.
    return {Tbl_Firmalar, Tbl_Kullanicilar, Tbl_Firma_Tanim, Tbl_Kullanici, Tbl_Lkp_Kullanici, Tbl_Kase,
            Tbl_Firma_Bilgi};
}

void TFrm_DataModule_Firma::connectTo(const DbSettings &settings, CompanyList list)
{
    disconnect();
    m_signedInUserGone = false;
    fb::ConnectionParams p;
    p.database = settings.databasePath(u"FIRMA.FDB"_s);
    p.user = settings.effectiveUser();
    p.password = settings.password;
    p.role = settings.role;
    if (UserAccounts::perUserAccounts(settings)) {
        if (list == CompanyList::NotNeeded) {
            m_listOnly = true;
            return;
        }
        p.user = UserAccounts::listUserOf(settings.effectiveUser());
        p.password = UserAccounts::kListPassword;
        // Kept only once it works: a list account the server refuses leaves nothing to close.
        auto listConnection = std::make_unique<fb::Attachment>();
        listConnection->attach(p);
        m_listTr = std::make_unique<fb::Transaction>(*listConnection);
        m_list = std::move(listConnection);
        m_listOnly = true;
        return;
    }
    IBDatabase.attach(p);
    m_duplicateUserNames.clear();
    // Both unique indexes asked for in one question on the module's transaction, which
    // the registry's lists go on in: over a slow link each question is a round trip.
    fb::Statement present(IBDatabase, IBTransaction,
                          u"SELECT (SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = :U), "
                          "(SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = :D) FROM RDB$DATABASE"_s);
    present.setParam(u"U"_s, kUserNameIndex);
    present.setParam(u"D"_s, kDatabaseNameIndex);
    present.executeSingleton();
    const bool users = present.value(0).toInt() > 0;
    const bool databases = present.value(1).toInt() > 0;
    present.close();
    if (!users)
        ensureUserNameIndex();
    if (!databases)
        ensureDatabaseNameIndex();
}

void TFrm_DataModule_Firma::ensureDatabaseNameIndex()
{
    fb::Transaction tr(IBDatabase);
    try {
        if (hasIndex(IBDatabase, tr, kDatabaseNameIndex))
            return;
        fb::executeImmediate(tr, indexStatement(kDatabaseNameIndex));
        tr.commit();
    } catch (const fb::Error &e) {
        tr.rollback();
        // Two rows on one database, or no right to change the schema: tried again next time.
        qWarning("Registry: the unique index on database names was not created: %s", e.what());
    }
}

DbSettings TFrm_DataModule_Firma::signIn(const DbSettings &settings, const QString &user, const QString &password)
{
    DbSettings session = settings;
    session.user = UserAccounts::serverName(user);
    session.password = password;
    // The list account's connection stays until this one works: the company list is
    // read again on it when the sign-in is refused.
    closeConnection();
    fb::ConnectionParams p{settings.databasePath(u"FIRMA.FDB"_s), session.user, password};
    // A role the server has not granted leaves the connection in none. The role and the
    // one-time mark are asked in one question on the module's transaction, which the
    // registry's lists go on in: over a slow link every question is a round trip. The user
    // row is read only in the role, which gives the right to read it.
    for (const QString &role : {UserAccounts::kAdminRole, UserAccounts::kUserRole}) {
        p.role = role;
        IBDatabase.attach(p);
        const QVariantList answer = fb::executeOnce(
            IBTransaction,
            u"EXECUTE BLOCK (ROL VARCHAR(63) = ?) RETURNS (CALISIR SMALLINT, SIFRE VARCHAR(255)) AS "
            "BEGIN CALISIR = IIF(TRIM(CURRENT_ROLE) = ROL, 1, 0); SIFRE = NULL; "
            "IF (CALISIR = 1) THEN EXECUTE STATEMENT 'SELECT FIRST 1 SIFRE FROM KULLANICI "
            "WHERE UPPER(TRIM(KULLANICI_ADI)) = CURRENT_USER' INTO SIFRE; SUSPEND; END"_s,
            {role}, {fb::Returned::integer(), fb::Returned::text(255)});
        const bool works = answer[0].toInt() == 1;
        const bool oneTime = works && answer[1].toString() == UserAccounts::kOneTimePassword;
        if (works) {
            m_oneTime = oneTime;
            session.role = role;
            m_listOnly = false;
            closeList(true);
            return session;
        }
        IBTransaction.rollback();
        IBDatabase.detach();
    }
    throw fb::Error(fb::Error::Kind::NoPermission,
                    u"%1 kullanıcısının bu programa giriş hakkı yok. Yöneticinize başvurunuz."_s.arg(session.user));
}

void TFrm_DataModule_Firma::ensureUserNameIndex()
{
    m_duplicateUserNames.clear();
    fb::Transaction tr(IBDatabase);
    try {
        if (hasIndex(IBDatabase, tr, kUserNameIndex))
            return;
        fb::executeImmediate(tr, indexStatement(kUserNameIndex));
        tr.commit(); // the index is built here, and refused here when names collide
    } catch (const fb::Error &e) {
        tr.rollback();
        QMap<QString, QStringList> groups;
        for (const UserName &u : readUserNames(IBDatabase, tr))
            groups[foldUserName(u.name)].append(u.name);
        for (const QStringList &names : std::as_const(groups))
            if (names.size() > 1)
                m_duplicateUserNames.append(names);
        // Anything else (no right to change the schema, the table in use) is tried
        // again at the next connection; the users window refuses duplicates meanwhile.
        if (m_duplicateUserNames.isEmpty())
            qWarning("Registry: the unique index on user names was not created: %s", e.what());
    }
}

QString TFrm_DataModule_Firma::foldUserName(const QString &name)
{
    QString folded = name.trimmed();
    folded.replace(u'I', u'ı').replace(u'İ', u'i');
    return folded.toLower();
}

bool TFrm_DataModule_Firma::locateUser(const QString &name)
{
    Dataset *users = Tbl_Kullanicilar;
    if (users->locate(u"KULLANICI_ADI"_s, name))
        return true;
    const QString wanted = foldUserName(name);
    const int col = users->fieldIndex(u"KULLANICI_ADI"_s);
    // A null name would convert to an empty string and match a blank sign-in name, hence the null
    // check. A missing column gives a negative index and ends the loop at once.
    for (int r = 0; col >= 0 && r < users->rowCount(); ++r)
        if (const QVariant v = users->valueAt(r, col); !v.isNull() && foldUserName(v.toString()) == wanted)
            return users->setCurrentRow(r);
    return false;
}

QStringList TFrm_DataModule_Firma::usersNamedLike(const QString &name, const QVariant &exceptId)
{
    const QString wanted = foldUserName(name);
    QStringList out;
    // A null exceptId excludes nobody; without that test it would convert to 0 and be compared as
    // an ID.
    for (const UserName &u : readUserNames(IBDatabase, IBTransaction))
        if (foldUserName(u.name) == wanted &&
            (exceptId.isNull() || u.id.toLongLong() != exceptId.toLongLong()))
            out.append(u.name);
    return out;
}

void TFrm_DataModule_Firma::closeList(bool inBackground)
{
    if (m_listCloser.joinable())
        m_listCloser.join();
    if (!m_list)
        return;
    auto end = [tr = std::move(m_listTr), att = std::move(m_list)]() mutable {
        try {
            tr->rollback();
            tr.reset();
            att->detach();
        } catch (...) {
            // The server goes on without it: the list account reads codes and titles only.
            if (tr)
                tr->abandon();
            att->abandon();
        }
    };
    if (inBackground)
        m_listCloser = std::thread(std::move(end));
    else
        end();
}

void TFrm_DataModule_Firma::disconnect()
{
    closeList(false);
    m_listOnly = false;
    closeConnection();
}

void TFrm_DataModule_Firma::closeConnection()
{
    for (Dataset *ds : datasets())
        ds->releaseStatements();
    if (!IBDatabase.isAttached()) {
        IBTransaction.abandon();
        return;
    }
    // Work not saved by its window is not kept.
    IBTransaction.rollback();
    IBDatabase.detach();
}

void TFrm_DataModule_Firma::reconnect()
{
    if (m_listOnly && m_list) {
        const fb::ConnectionParams p = m_list->params();
        m_listTr->abandon();
        m_list->abandon();
        m_list->attach(p);
        return;
    }
    const QList<Dataset *> all = datasets();
    if (IBDatabase.isAttached()) {
        // The signed-in user's row carries the rights: note it before the datasets close,
        // and keep the note through attempts that fail.
        m_restore.clear();
        for (Dataset *ds : all)
            m_restore << (!ds->isActive()                                      ? QVariant()
                          : ds->currentRow() >= 0 && ds->hasField(u"ID"_s) ? ds->value(u"ID"_s)
                                                                            : QVariant(0));
        // Statements before the attachment that made them, as in the main module.
        for (Dataset *ds : all)
            ds->releaseStatements();
        IBTransaction.abandon();
        IBDatabase.abandon();
    }
    IBDatabase.attach(IBDatabase.params());
    m_signedInUserGone = false;
    for (qsizetype i = 0; i < all.size() && i < m_restore.size(); ++i) {
        if (!m_restore[i].isValid())
            continue;
        all[i]->open();
        if (!all[i]->locate(u"ID"_s, m_restore[i]) && all[i] == Tbl_Kullanicilar && m_restore[i] != QVariant(0)) {
            // Deleted meanwhile: another row must not lend its rights and name.
            Tbl_Kullanicilar->close();
            Tbl_Kase->close();
            m_signedInUserGone = true;
        }
    }
    m_restore.clear();
}

namespace {
void openOne(Dataset *ds, const QVariant &id)
{
    ds->close();
    // A missing ID becomes -1, which counts on no row having that ID: the dataset is then open but
    // empty.
    ds->setParam(u"ID"_s, id.isValid() && !id.isNull() ? id : QVariant(-1));
    ds->open();
}
} // namespace

void TFrm_DataModule_Firma::openStamp(const QVariant &userId) { openOne(Tbl_Kase, userId); }

void TFrm_DataModule_Firma::openCompanyDetails(const QVariant &companyId) { openOne(Tbl_Firma_Bilgi, companyId); }

void TFrm_DataModule_Firma::changeOwnPassword(const QString &password)
{
    UserAccounts::changeOwnPassword(IBDatabase, password);
    m_oneTime = false;
    passwordChanged(password);
}

QStringList TFrm_DataModule_Firma::companyCodes()
{
    if (m_listOnly && !m_list)
        return {};
    if (m_listOnly) {
        // Read committed: a company added since is seen at the next read.
        fb::Statement st(*m_list, *m_listTr, u"SELECT FIRMA_KODU FROM FIRMA_LISTESI"_s);
        st.open();
        QStringList codes;
        while (st.fetch())
            codes << st.value(0).toString();
        return codes;
    }
    if (Tbl_Firmalar->isActive())
        Tbl_Firmalar->close();
    Tbl_Firmalar->open();
    QStringList codes;
    for (int r = 0; r < Tbl_Firmalar->rowCount(); ++r)
        codes << Tbl_Firmalar->valueAt(r, Tbl_Firmalar->fieldIndex(u"FIRMA_KODU"_s)).toString();
    return codes;
}

} // namespace kv
