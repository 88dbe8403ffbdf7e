#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace kv {

// One reading of a Windows private-profile (.ini) file, parsed once: answers any
// number of keys without going back to the disk. Names are matched as IniFile
// describes.
class IniSnapshot
{
public:
    // The largest settings file read. These files hold a few lines; a larger one
    // is refused rather than decoded (a 200 MB one froze the sign-in window).
    static constexpr qint64 maxFileSize = 1024 * 1024;

    IniSnapshot() = default;

    // A missing file gives an empty snapshot without an error. A file over
    // maxFileSize, or one that cannot be read, gives an empty snapshot whose
    // error() says why in Turkish, naming the file.
    static IniSnapshot load(const QString &path);

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

    // A missing section or key reads as defaultValue; a key present with an empty
    // value reads as an empty string.
    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // Names in file order, each once, spelled as at their first occurrence.
    QStringList sections() const;
    QStringList keys(const QString &section) const;

private:
    struct Section
    {
        QString name;
        QStringList keys;
        QHash<QString, QString> values; // case-folded key -> value of its first occurrence
    };
    QList<Section> m_sections;
    QHash<QString, qsizetype> m_sectionIndex; // case-folded name -> index in m_sections
    QString m_error;
};

// Reads and writes Windows private-profile (.ini) files the way the Windows
// programs sharing the Ayarlar folder do: case-insensitive section and key
// names, keys with spaces, first duplicate wins. Writing changes one line and
// leaves the rest of the file as it was, so hand edits and comments survive.
//
// Every call goes to the disk, since other programs may change the files between
// calls; a caller that reads several keys takes one IniSnapshot instead.
class IniFile
{
public:
    enum class Access
    {
        Shared,   // permissions as the file has them, or the usual ones for a new file
        OwnerOnly // the file holds a secret: every write leaves it readable by its owner alone
    };

    explicit IniFile(QString path, Access access = Access::Shared);

    const QString &path() const { return m_path; }

    IniSnapshot snapshot() const { return IniSnapshot::load(m_path); }

    // A missing file, section or key reads as defaultValue, and so does a file
    // that IniSnapshot refuses. A key present with an empty value reads as an
    // empty string.
    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;

    // Sets one key, creating the section (at the end) and the file when
    // missing. The folder must exist. Returns false when the file cannot be
    // read (also when it is over IniSnapshot::maxFileSize) or written, or when
    // the name or value cannot be stored in an ini line (line breaks, '=' in a
    // key, ']' in a section name, empty names).
    bool writeString(const QString &section, const QString &key, const QString &value);

    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // True when the file exists and accounts other than its owner may read it: every
    // local account, or those of the file's group.
    static bool isReadableByOthers(const QString &path);

private:
    QString m_path;
    Access m_access;
};

} // namespace kv
