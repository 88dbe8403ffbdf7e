#pragma once

#include <QString>
#include <QStringList>

namespace kv {

// Reads and writes Windows private-profile (.ini) files the way the Windows
// programs sharing the Ayarlar folder do: case-insensitive section and key
// names, keys with spaces, first duplicate wins. Writing changes one line and
// leaves the rest of the file as it was, so hand edits and comments survive.
//
// Every call goes to the disk; the files are tiny and other programs may
// change them between calls.
class IniFile
{
public:
    explicit IniFile(QString path);

    const QString &path() const { return m_path; }

    // A missing file, section or key reads as defaultValue. A key present with
    // an empty value reads as an empty string.
    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;

    // Sets one key, creating the section (at the end) and the file when
    // missing. The folder must exist. Returns false when the file cannot be
    // read or written, or when the name or value cannot be stored in an ini
    // line (line breaks, '=' in a key, ']' in a section name, empty names).
    bool writeString(const QString &section, const QString &key, const QString &value);

    // Names in file order, each once, spelled as at their first occurrence.
    QStringList sections() const;
    QStringList keys(const QString &section) const;

private:
    QString m_path;
};

} // namespace kv
