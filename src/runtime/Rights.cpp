#include "runtime/Rights.h"

#include "data/datamodul_firma.h"

#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
Dataset *g_users = nullptr;
}

Dataset *Rights::currentUser()
{
    if (g_users)
        return g_users;
    return Frm_DataModule_Firma ? Frm_DataModule_Firma->Tbl_Kullanicilar : nullptr;
}

void Rights::setCurrentUserDataset(Dataset *users) { g_users = users; }

QString Rights::flag(const char *field)
{
    Dataset *u = currentUser();
    if (!u || !u->isActive() || u->currentRow() < 0)
        return {};
    return u->value(QString::fromLatin1(field)).toString();
}

Rights::Role Rights::role()
{
    const QString y = flag("YONETICI");
    if (y == u"True"_s)
        return Role::Administrator;
    if (y == u"False"_s)
        return Role::Ordinary;
    return Role::Neither;
}

bool Rights::canAdd() { return flag("EKLE") == u"True"_s; }
bool Rights::canDelete() { return flag("SIL") == u"True"_s; }
QString Rights::fullName() { return flag("ADI_SOYADI"); }

} // namespace kv

namespace kv {
QString Rights::yonetici() { return flag("YONETICI"); }

namespace {
// An empty choice first, then every full name once.
QStringList namesOf(Dataset *users)
{
    QStringList names{QString()};
    const int c = users->fieldIndex(u"ADI_SOYADI"_s);
    for (int r = 0; c >= 0 && r < users->rowCount(); ++r)
        if (const QString n = users->valueAt(r, c).toString(); !n.isEmpty() && !names.contains(n))
            names << n;
    return names;
}
} // namespace

QStringList Rights::userNames()
{
    const QStringList none{QString()};
    if (!Frm_DataModule_Firma || !Frm_DataModule_Firma->isConnected())
        return none;
    // The editors have just read the user list; elsewhere it is read again, so that a user
    // added meanwhile by someone else is offered too, once for the windows one command
    // opens together (the warnings window's three lists).
    Dataset *users = Frm_DataModule_Firma->Tbl_Kullanici;
    if (!users->isActive() || users->isEditing()) {
        static QElapsedTimer sinceRead;
        users = Frm_DataModule_Firma->Tbl_Lkp_Kullanici;
        if (!users->isActive())
            users->open();
        else if (!sinceRead.isValid() || sinceRead.elapsed() > 2000)
            users->requery();
        else
            return namesOf(users);
        sinceRead.start();
    }
    return namesOf(users);
}
} // namespace kv
