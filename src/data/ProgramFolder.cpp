/*
 * Decides where the program's folder and its settings lie, and reads and writes the database
 * connection settings kept there. An override held for the whole process replaces the executable's
 * folder, so it must be set before the first path is asked for; paths are worked out anew at each
 * call. DbSettings finds its default file through ProgramFolder and leaves the reading and writing
 * of keys to the ini classes.
 */
#include "data/ProgramFolder.h"

#include "ini/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
QString &overridePath()
{
    static QString p;
    return p;
}
const QString kSection = u"DB_YOL"_s;
const QString kFolderKey = u"Veri Tabani Yol"_s;
const QString kUserKey = u"Veri Tabani Kullanici"_s;
const QString kPasswordKey = u"Veri Tabani Sifre"_s;
} // namespace

QString ProgramFolder::path()
{
    if (!overridePath().isEmpty())
        return overridePath();
    return QCoreApplication::applicationDirPath();
}

void ProgramFolder::setOverride(const QString &path) { overridePath() = path; }

QString ProgramFolder::settingsFolder()
{
    if (!overridePath().isEmpty())
        return overridePath() + u"/Ayarlar"_s;
    return settingsFolderOf(QCoreApplication::applicationDirPath());
}

QString ProgramFolder::settingsFolderOf(const QString &folder)
{
    // While Ayarlar does not exist, its parent decides, since that is where it would be made;
    // nothing is created here. An existing but read-only Ayarlar leads to the account's folder
    // even if the parent is writable.
    const QFileInfo own(folder + u"/Ayarlar"_s);
    if ((own.exists() ? own : QFileInfo(folder)).isWritable())
        return own.filePath();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/velvora/Ayarlar"_s;
}

QString ProgramFolder::settingsFile(const QString &name) { return settingsFolder() + u'/' + name; }

QString DbSettings::defaultPath() { return ProgramFolder::settingsFile(u"Db_Ayar.ini"_s); }

DbSettings DbSettings::load() { return load(defaultPath()); }

DbSettings DbSettings::load(const QString &iniPath)
{
    const IniSnapshot ini = IniSnapshot::load(iniPath);
    DbSettings s;
    s.error = ini.error();
    s.dataFolder = ini.readString(kSection, kFolderKey);
    s.user = ini.readString(kSection, kUserKey);
    s.password = ini.readString(kSection, kPasswordKey);
    return s;
}

bool DbSettings::save(const QString &iniPath) const
{
    IniFile ini(iniPath, IniFile::Access::OwnerOnly);
    // An empty password is written only to clear a stored one; if the file holds none, the key is
    // not added. A false from one write skips the keys after it.
    const bool writePassword = !password.isEmpty() || !ini.readString(kSection, kPasswordKey).isEmpty();
    return ini.writeString(kSection, kFolderKey, dataFolder) && ini.writeString(kSection, kUserKey, user)
           && (!writePassword || ini.writeString(kSection, kPasswordKey, password));
}

QString DbSettings::effectiveUser() const { return user.isEmpty() ? u"SYSDBA"_s : user; }

QString DbSettings::databasePath(const QString &fileName) const
{
    // Trailing separators of both kinds go first: "host:/data//" and "a.fdb" give
    // "host:/data/a.fdb".
    QString folder = dataFolder;
    while (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        folder.chop(1);
    return folder + u'/' + fileName;
}

} // namespace kv
