/*
 * Manages Firebird server accounts over an administrator's attachment: checks for a user, creates
 * one with the right to create databases, and removes both again. Names go through checkedName
 * before they reach SQL, and each change is committed in its own transaction, so a later failure
 * does not undo an earlier step.
 */
#include "data/DatabaseUser.h"

#include "fb/Attachment.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kv::DatabaseUser {

namespace {

void run(fb::Attachment &admin, const QString &sql)
{
    fb::Transaction tr(admin);
    fb::Statement st(admin, tr, sql);
    st.execute();
    tr.commit();
}

} // namespace

QString checkedName(const QString &name)
{
    // One letter plus up to 30 more characters gives the limit of 31.
    static const QRegularExpression valid(u"^[A-Za-z][A-Za-z0-9_$]{0,30}$"_s);
    if (!valid.match(name).hasMatch())
        throw fb::Error(u"Veri tabanı kullanıcısının adı geçersiz: \"%1\". Ad bir harfle başlamalı; harf, rakam, "
                        "_ ve $ dışında karakter içermemeli ve en çok 31 karakter olmalı."_s.arg(name));
    // Firebird stores unquoted names in upper case, so "kv_app" must become "KV_APP" for the
    // comparison in exists to match.
    return name.toUpper();
}

bool exists(fb::Attachment &admin, const QString &name)
{
    fb::Transaction tr(admin);
    fb::Statement st(admin, tr, u"SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME = :AD"_s);
    st.setParam(u"AD"_s, checkedName(name));
    st.open();
    return st.fetch() && st.value(0).toInt() > 0;
}

void create(fb::Attachment &admin, const QString &name, const QString &password)
{
    // The password is spliced into a quoted literal, where an apostrophe would end it early; an
    // empty one fails too.
    static const QRegularExpression plain(u"^[A-Za-z0-9]+$"_s);
    if (!plain.match(password).hasMatch())
        throw fb::Error(u"Veri tabanı kullanıcısının şifresi yalnız harf ve rakamdan oluşmalı."_s);
    const QString user = checkedName(name);
    run(admin, u"CREATE USER %1 PASSWORD '%2' USING PLUGIN Srp"_s.arg(user, password));
    allowCreatingDatabases(admin, user);
}

void allowCreatingDatabases(fb::Attachment &admin, const QString &name)
{
    run(admin, u"GRANT CREATE DATABASE TO USER %1"_s.arg(checkedName(name)));
}

void drop(fb::Attachment &admin, const QString &name)
{
    const QString user = checkedName(name);
    // A missing user is not an error, so dropping twice does nothing the second time.
    if (!exists(admin, user))
        return;
    run(admin, u"REVOKE CREATE DATABASE FROM USER %1"_s.arg(user));
    run(admin, u"DROP USER %1 USING PLUGIN Srp"_s.arg(user));
}

} // namespace kv::DatabaseUser
