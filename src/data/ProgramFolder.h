#pragma once

#include <QString>

namespace kv {

// The folder of the executable, which holds Rapor/ and, where it may be written,
// Ayarlar/. Tests point it elsewhere.
struct ProgramFolder
{
    static QString path();
    static void setOverride(const QString &path); // empty restores the default
    // <program folder>/Ayarlar (always so under an override); see settingsFolderOf.
    static QString settingsFolder();
    // <folder>/Ayarlar while this account may write there (a build tree, a copied
    // folder); otherwise, as for a packaged program in /opt/velvora, the account's own
    // ~/.config/velvora/Ayarlar.
    static QString settingsFolderOf(const QString &folder);
    static QString settingsFile(const QString &name);
};

// The connection settings of Ayarlar/Db_Ayar.ini (section DB_YOL).
struct DbSettings
{
    QString dataFolder; // "Veri Tabani Yol": a local folder or host:/folder
    QString user;       // "Veri Tabani Kullanici"
    QString password;   // "Veri Tabani Sifre"; none on a server whose users sign in as themselves
    // The SQL role of a signed-in user's connections; never in the file.
    QString role;
    // Empty when the file was read (or is missing); otherwise why it was not, in
    // Turkish, naming the file (too large, not readable), and every key is empty.
    QString error;

    static DbSettings load(); // from the program folder; missing keys read as empty
    static DbSettings load(const QString &iniPath);
    // Writes the keys (an empty password only over one the file holds); the file is left
    // readable by its owner alone.
    bool save(const QString &iniPath) const;
    static QString defaultPath(); // <program folder>/Ayarlar/Db_Ayar.ini

    QString effectiveUser() const; // SYSDBA when none is set
    // Joins a file name to the data folder with '/', as the client expects.
    QString databasePath(const QString &fileName) const;
};

} // namespace kv
