// The office recipe of README: its firebird.conf lines, applied to a copy of the
// installed firebird.conf, give an engine that opens and creates databases in the data
// folder only. The engine is a private embedded one of this test (its own root and
// lock folder), so the shared test server's settings are never touched.

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kConf = u"/etc/firebird/3.0/firebird.conf"_s;

// The office section of README ("## Bir ofiste kurulum" up to the next "## ").
QString officeSection()
{
    QFile f(kvtest::sourceDir() + u"/README.md"_s);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString all = QString::fromUtf8(f.readAll());
    const qsizetype start = all.indexOf(u"\n## Bir ofiste kurulum"_s);
    if (start < 0)
        return {};
    const qsizetype end = all.indexOf(u"\n## "_s, start + 1);
    return all.mid(start, end < 0 ? -1 : end - start);
}

// The sed expressions the recipe runs on firebird.conf.
QStringList confEdits(const QString &section)
{
    QStringList out;
    static const QRegularExpression line(u"^sudo sed -i '([^']+)' (\\S+)$"_s, QRegularExpression::MultilineOption);
    for (auto m = line.globalMatch(section); m.hasNext();) {
        const auto match = m.next();
        if (match.captured(2) == kConf)
            out << match.captured(1);
    }
    return out;
}

struct Engine
{
    QTemporaryDir dir;
    QString root() const { return dir.filePath(u"kok"_s); }

    // A Firebird root of its own: the installed engine's files, with conf as firebird.conf.
    bool prepare(const QString &conf)
    {
        const QStringList installed = QDir(u"/usr/lib"_s).entryList({u"*"_s}, QDir::Dirs | QDir::NoDotAndDotDot);
        QString lib;
        for (const QString &d : installed)
            if (QFileInfo::exists(u"/usr/lib/%1/firebird/3.0/plugins"_s.arg(d)))
                lib = u"/usr/lib/%1/firebird/3.0"_s.arg(d);
        if (lib.isEmpty() || !QDir().mkpath(root()) || !QDir().mkpath(dir.filePath(u"kilit"_s)))
            return false;
        for (const QString &name : QDir(lib).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (name != u"firebird.conf"_s && name != u"databases.conf"_s &&
                !QFile::link(lib + u'/' + name, root() + u'/' + name))
                return false;
        QFile f(root() + u"/firebird.conf"_s);
        QFile empty(root() + u"/databases.conf"_s);
        return f.open(QIODevice::WriteOnly) && f.write(conf.toUtf8()) == conf.toUtf8().size() &&
               empty.open(QIODevice::WriteOnly);
    }

    // Creates a database with the standard client, embedded; its error text, empty when made.
    QString create(const QString &path) const
    {
        QProcess isql;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"FIREBIRD"_s, root());
        env.insert(u"FIREBIRD_LOCK"_s, dir.filePath(u"kilit"_s));
        isql.setProcessEnvironment(env);
        isql.setProcessChannelMode(QProcess::MergedChannels);
        isql.start(u"isql-fb"_s, {u"-q"_s});
        if (!isql.waitForStarted())
            return u"isql-fb did not start"_s;
        isql.write(u"CREATE DATABASE '%1' USER 'SYSDBA';\n"_s.arg(path).toUtf8());
        isql.closeWriteChannel();
        isql.waitForFinished(60000);
        const QString said = QString::fromUtf8(isql.readAll()).trimmed();
        return isql.exitCode() == 0 && QFileInfo::exists(path) ? QString() : said.isEmpty() ? u"?"_s : said;
    }
};

TEST(OfficeRecipe, TheServerOpensOnlyTheDataFolder)
{
    const QString section = officeSection();
    ASSERT_FALSE(section.isEmpty());
    // The folder the recipe makes and gives the setup tool is the one it restricts to.
    static const QRegularExpression serverFolder(u"--sunucu-klasor (\\S+)"_s);
    const QString folder = serverFolder.match(section).captured(1);
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(section.contains(u"install -d -o firebird -g firebird -m 750 %1 %1/Bos_Data"_s.arg(folder)));
    const QStringList edits = confEdits(section);
    ASSERT_FALSE(edits.filter(u"DatabaseAccess"_s).isEmpty()) << section.toStdString();

    QFile installed(kConf);
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly)) << "firebird3.0-server installs " << kConf.toStdString();
    Engine engine;
    const QString data = engine.dir.filePath(u"veri"_s);
    ASSERT_TRUE(QDir().mkpath(data + u"/Bos_Data"_s) && QDir().mkpath(engine.dir.filePath(u"baska"_s)));
    const QString copy = engine.dir.filePath(u"firebird.conf"_s);
    ASSERT_TRUE(QFile::copy(kConf, copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    for (QString edit : edits) {
        edit.replace(folder, data);
        QProcess sed;
        sed.start(u"sed"_s, {u"-i"_s, edit, copy});
        ASSERT_TRUE(sed.waitForFinished(10000) && sed.exitCode() == 0) << edit.toStdString();
    }
    QFile edited(copy);
    ASSERT_TRUE(edited.open(QIODevice::ReadOnly));
    const QString conf = QString::fromUtf8(edited.readAll());
    static const QRegularExpression active(u"^\\s*DatabaseAccess\\s*=(.*)$"_s, QRegularExpression::MultilineOption);
    QStringList settings;
    for (auto m = active.globalMatch(conf); m.hasNext();)
        settings << m.next().captured(1).trimmed();
    // The recipe's line matched the file as Debian installs it.
    ASSERT_EQ(settings, QStringList{u"Restrict "_s + data});
    // And so did the one that refuses connections that are not encrypted.
    static const QRegularExpression crypt(u"^\\s*WireCrypt\\s*=(.*)$"_s, QRegularExpression::MultilineOption);
    QStringList crypts;
    for (auto m = crypt.globalMatch(conf); m.hasNext();)
        crypts << m.next().captured(1).trimmed();
    EXPECT_EQ(crypts, QStringList{u"Required"_s});

    ASSERT_TRUE(engine.prepare(conf));
    const struct
    {
        QString path;
        bool allowed;
    } cases[] = {
        {data + u"/FIRMA.FDB"_s, true},
        {data + u"/Bos_Data/DATA.FDB"_s, true},
        {engine.dir.filePath(u"baska/x.fdb"_s), false},
        {data + u"/../baska/y.fdb"_s, false},
        {data + u"_kardes/z.fdb"_s, false},
    };
    QDir().mkpath(data + u"_kardes"_s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QString error = engine.create(c.path);
        if (c.allowed) {
            EXPECT_EQ(error, QString());
        } else {
            EXPECT_TRUE(error.contains(u"not allowed by server configuration"_s)) << error.toStdString();
            EXPECT_FALSE(QFileInfo::exists(c.path));
        }
    }
}

} // namespace
