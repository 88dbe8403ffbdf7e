#pragma once

#include <QString>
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

private:
    QTemporaryDir m_dir;
};

} // namespace kvtest
