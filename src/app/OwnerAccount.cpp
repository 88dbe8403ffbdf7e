/*
 * Supplies connection settings, asking for the owner's password at first need and keeping it in
 * m_password.
 */
#include "app/OwnerAccount.h"

#include "data/UserAccounts.h"
#include "ui/Dialogs.h"

using namespace Qt::StringLiterals;

namespace kv {

OwnerAccount::OwnerAccount(QWidget *window, QString why)
    : m_window(window), m_why(std::move(why)), m_perUser(UserAccounts::perUserAccounts(DbSettings::load()))
{
}

// Without per-user accounts the loaded settings are returned unasked. An empty answer gives false
// and is not remembered, so the next call asks again.
bool OwnerAccount::settings(DbSettings &out)
{
    out = DbSettings::load();
    if (!m_perUser)
        return true;
    if (m_password.isEmpty())
        m_password = ui::Dialogs::instance().password(
            m_window, u"Veri Tabanı Sahibi"_s, m_why.arg(out.effectiveUser()) + u" Onun şifresini yazınız:"_s);
    out.password = m_password;
    return !m_password.isEmpty();
}

// Never prompts: with no password kept it returns before calling settings().
void OwnerAccount::grantUsersEverywhere()
{
    DbSettings owner;
    if (!m_perUser || m_password.isEmpty() || !settings(owner))
        return;
    const QStringList failed = UserAccounts::applyRegistryToDatabases(owner);
    if (!failed.isEmpty())
        ui::Dialogs::instance().detailedMessage(
            m_window, u"Uyarı"_s,
            u"Kullanıcıların bazı firmaların veri tabanlarındaki hakları verilemedi. O firmalar kullanılabilir "
            "olunca kullanıcılar penceresinde kullanıcıyı yeniden kaydediniz."_s,
            failed.join(u'\n'), ui::Icon::Warning);
}

} // namespace kv
