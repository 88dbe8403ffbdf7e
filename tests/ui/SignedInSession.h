// A company database seeded by statements, its program folder, a signed-in user and the
// scripted dialogs: what the window tests on real Firebird start from.
#pragma once

#include "AppFixture.h"

#include "app/Program.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/Statement.h"
#include "ui/Dialogs.h"

#include <functional>

namespace kvtest {

struct SignedInSession
{
    AppFixture fixture;
    kv::ui::ScopedScriptedDialogs dialogs;

    // prepare, when given, changes the company database before the seed goes in.
    SignedInSession(const QString &user, const QStringList &seed,
                    const std::function<void(const AppFixture &)> &prepare = {})
    {
        if (prepare)
            prepare(fixture);
        fixture.companySql(seed);
        fixture.signIn(user);
    }
    ~SignedInSession()
    {
        kv::ui::ModalOpener::setHook({});
        fixture.signOut();
    }
    // A statement of this program's connection, committed.
    void sql(const QString &statement)
    {
        kv::Frm_DataModule->Tbl_Tmp->setSql(statement);
        kv::Frm_DataModule->Tbl_Tmp->execute();
        kv::Frm_DataModule->IBTransaction.commitRetaining();
    }
    // What another connection sees.
    QVariant committed(const QString &sql) const { return fixture.committed(sql); }
    // Whether text was shown, with this caption and icon.
    bool said(const QString &caption, const QString &text, kv::ui::Icon icon) const
    {
        for (const auto &r : dialogs.records)
            if (r.text == text)
                return r.caption == caption && r.icon == icon;
        return false;
    }
};

// The program's data modules, made once for a test executable, and every window the
// program registers, to be opened by name.
inline void createProgram(QObject *owner)
{
    kv::Frm_DataModule_Firma = new kv::TFrm_DataModule_Firma(owner);
    kv::Frm_DataModule = new kv::TFrm_DataModule(owner);
    kv::registerWindowOpeners();
}

} // namespace kvtest
