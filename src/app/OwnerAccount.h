#pragma once

#include "data/ProgramFolder.h"

#include <QString>

class QWidget;

namespace kv {

// The databases' owner for a window's work on a server whose users sign in as
// themselves: his password is asked when the window first needs it, kept while the
// window lives and stored nowhere. Elsewhere (a local folder, an older office whose
// settings hold the password) the settings serve as they are and nothing is asked.
class OwnerAccount
{
public:
    // why: the sentence before "Onun şifresini yazınız:", naming %1 for the owner.
    OwnerAccount(QWidget *window, QString why);

    bool perUser() const { return m_perUser; }
    // The installation's settings with the owner's password; false when it was not given.
    bool settings(DbSettings &out);
    // After the server refused the password: asked again next time.
    void forget() { m_password.clear(); }
    // The registry's users, roles and names carried into every database (when per user);
    // a warning names the databases where that failed.
    void grantUsersEverywhere();

private:
    QWidget *m_window;
    QString m_why;
    bool m_perUser;
    QString m_password;
};

} // namespace kv
