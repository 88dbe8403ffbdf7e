#pragma once

#include "data/datamodul_firma.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QTemporaryDir>
#include <memory>

namespace kvtest {

// A program folder with Ayarlar/Db_Ayar.ini pointing at a data folder that holds a
// registry with one company "MERKEZ" and four users, and that company's database:
//   yonetici / Yon-1234   YONETICI "True"   (password stored as a hash)
//   ayse     / ayse-123   YONETICI "False"  ADI_SOYADI "Ayşe Demir"
//   misafir  / misafir-1  YONETICI NULL
//   eski     / EskiSifre  YONETICI "True"   (an older registry's plain password)
// The program folder override is set for the fixture's lifetime.
class AppFixture
{
public:
    AppFixture();
    ~AppFixture();
    QString programFolder() const;
    QString dataFolder() const;
    QString settingsFile(const QString &name) const;
    QString companyPath() const;
    QString dataYol() const { return QStringLiteral("2024_10_00_00"); }
    // Runs one statement on the registry (embedded, committed).
    void registrySql(const QString &sql) const;
    // Runs statements on the company database in one transaction (embedded, committed).
    void companySql(const QStringList &statements) const;
    // The first value of a statement on the company database through a connection of
    // its own: what other users see.
    QVariant committed(const QString &sql) const;
    // Connects the program's registry and main modules, the signed-in user being `user`;
    // signOut() disconnects them.
    void signIn(const QString &user) const;
    void signOut() const;

private:
    QTemporaryDir m_dir;
};

// The demo company that the setup tool makes (its own code, with the demo data) in
// folder/veri, signed in as "yonetici" as the sign-in does it: the registry and the main
// data module are connected to it and the settings with their decimals are read. False
// when the administrator is missing; *db gets the connection settings (nothing is
// written), *dataYol the company's database name.
bool signInToDemoCompany(const QString &folder, kv::DbSettings *db, QString *dataYol = nullptr);

} // namespace kvtest
